#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace kestavo::x11 {

// Windows that another client maps inside one of the lock's, above what it
// shows: any client may make a child of any window. Each that is mapped is
// unmapped again at once, and the lock shows again. The owner selects
// SubstructureNotifyMask on the parent, with its other events, and names
// the children of its own that may stay (the message box and the tip, in
// the shield).
class ForeignChildren {
public:
    explicit ForeignChildren(Display* display) : display_(display) {}

    void watch(Window parent);
    void allow(Window own) { own_ = own; }
    void allowTip(Window tip) { tip_ = tip; }

    // Looks at an event; true if it told of a child of the parent's.
    bool observe(const XEvent& event);
    // Unmaps what was mapped; true if nothing was.
    bool enforce();

private:
    void forget(Window child);

    Display* display_;
    Window parent_ = None;
    Window own_ = None;
    Window tip_ = None;
    struct Child {
        Window window;
        bool unmapSent;
    };
    // Mapped, as the server last said.
    std::vector<Child> mapped_;
};

}  // namespace kestavo::x11
