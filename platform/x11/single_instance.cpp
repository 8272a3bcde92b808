#include "platform/x11/single_instance.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/x11/instance_messages.h"
#include "platform/report/report.h"
#include "platform/x11/message_box.h"

namespace kestavo::x11 {

Atom displaySelection(Connection& connection) {
    std::string name = "KESTAVO_S" + std::to_string(connection.screen());
    return XInternAtom(connection.display(), name.c_str(), False);
}

bool claimDisplay(Connection& connection) {
    Display* display = connection.display();
    Atom selection = displaySelection(connection);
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

void showAlone(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
               posix::CloseSignals& signals) {
    Display* display = connection.display();
    MessageBoxWindow box(connection, measurer, request, None, connection.root());
    Window owner = displayOwner(connection);
    if (owner != None) XSelectInput(display, owner, PropertyChangeMask);
    announceBox(connection, box.window());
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
        if (owner != None && ownerLockOver(connection, event, owner)) XRaiseWindow(display, box.window());
        if (event.xany.window == box.window() || event.type == KeyPress) box.handle(event);
        box.flushPaint();
        XFlush(display);
    }
}

}  // namespace kestavo::x11
