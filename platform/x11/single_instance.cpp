#include "platform/x11/single_instance.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/report/report.h"
#include "platform/x11/message_box.h"

namespace kestavo::x11 {

namespace {

Atom selectionOf(Connection& connection) {
    std::string name = "KESTAVO_S" + std::to_string(connection.screen());
    return XInternAtom(connection.display(), name.c_str(), False);
}

Atom lockedAtom(Display* display) { return XInternAtom(display, "KESTAVO_LOCKED", False); }

}  // namespace

bool claimDisplay(Connection& connection) {
    Display* display = connection.display();
    Atom selection = selectionOf(connection);
    // Never mapped; it only owns the selection.
    Window owner = XCreateWindow(display, connection.root(), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    // Two programs started at once: the server lets one look and take at a
    // time.
    XGrabServer(display);
    bool free = XGetSelectionOwner(display, selection) == None;
    if (free) XSetSelectionOwner(display, selection, owner, CurrentTime);
    XUngrabServer(display);
    XFlush(display);
    if (!free) XDestroyWindow(display, owner);
    return free;
}

void recordLockHeld(Connection& connection, bool held) {
    Display* display = connection.display();
    Window owner = XGetSelectionOwner(display, selectionOf(connection));
    if (owner == None) return;
    if (held) {
        long one = 1;
        XChangeProperty(display, owner, lockedAtom(display), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&one), 1);
    } else {
        XDeleteProperty(display, owner, lockedAtom(display));
    }
}

bool ownerHoldsLock(Connection& connection) {
    Display* display = connection.display();
    Window owner = XGetSelectionOwner(display, selectionOf(connection));
    if (owner == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool held = XGetWindowProperty(display, owner, lockedAtom(display), 0, 1, False, XA_CARDINAL, &type, &format,
                                   &count, &after, &data) == Success &&
                type == XA_CARDINAL && count == 1;
    if (data != nullptr) XFree(data);
    return held;
}

void showAlone(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
               posix::CloseSignals& signals) {
    Display* display = connection.display();
    MessageBoxWindow box(connection, measurer, request, None, connection.root());
    box.show();
    XFlush(display);
    while (!box.dismissed()) {
        if (XEventsQueued(display, QueuedAfterReading) == 0) {
            pollfd fds[2] = {{connection.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
            // The box holds no lock: a wait that fails ends it, said.
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                report::errorf("cannot wait for the X server's events: %s", std::strerror(errno));
                return;
            }
            if ((fds[1].revents & POLLIN) && signals.drain()) return;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Only the user's own keys and clicks, not those another client sends.
        if (event.xany.send_event && event.type != Expose && event.type != ClientMessage) continue;
        if (event.xany.window == box.window() || event.type == KeyPress) box.handle(event);
        box.flushPaint();
        XFlush(display);
    }
}

}  // namespace kestavo::x11
