#include "platform/x11/single_instance.h"

#include <string>

#include "platform/x11/message_box.h"

namespace kestavo::x11 {

bool claimDisplay(Connection& connection) {
    Display* display = connection.display();
    std::string name = "KESTAVO_S" + std::to_string(connection.screen());
    Atom selection = XInternAtom(display, name.c_str(), False);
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

void showAlone(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request) {
    Display* display = connection.display();
    MessageBoxWindow box(connection, measurer, request, None, connection.root());
    box.show();
    while (!box.dismissed()) {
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
