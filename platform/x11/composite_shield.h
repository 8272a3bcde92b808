#pragma once

#include <X11/Xlib.h>

#include "platform/x11/connection.h"
#include "platform/x11/foreign_children.h"
#include "platform/x11/kept_window.h"

namespace kestavo::x11 {

// While locked where the server has the Composite extension: a window of
// ours in the composite overlay window, the size of the root, showing the
// grey field as its background pixel, and the panel painted into it. The
// overlay window lies above every other and is never redirected, so another
// client that redirects the form's window or all the root's children into
// pictures of its own, or draws into the overlay window, cannot show the
// desktop over the lock, as xsecurelock arranges it. The overlay window is
// shared with any compositor: it is kept mapped, on top, over the root and
// unshaped, but its input shape is the compositor's; input needs none of
// it, for the grabs are the root's. The shield lies above every other
// window in the overlay window, and no other client's window shows in it.
class CompositeShield {
public:
    explicit CompositeShield(Connection& connection);
    ~CompositeShield();
    CompositeShield(const CompositeShield&) = delete;
    CompositeShield& operator=(const CompositeShield&) = delete;

    bool available() const { return available_; }
    // The shield up in `pixel` from now on, or down.
    void raise(unsigned long pixel);
    void lower();
    bool up() const { return wanted_; }
    // The shield's window, None while there is none.
    Window window() const { return shield_.window(); }
    bool mapped() const { return shield_.mapped(); }

    // A window of ours that may lie in the shield, or None.
    void allowChild(Window own) { children_.allow(own); }
    // The tip's window, which may lie there too, or None.
    void allowTip(Window tip) { children_.allowTip(tip); }

    void observe(const XEvent& event);
    // True once the shield holds (or none is wanted).
    bool enforce();
    // How often the shield's window was made anew: what it showed is gone.
    unsigned generation() const { return generation_; }

private:
    void create();
    void destroy();
    bool overlayOnTop() const;

    Connection& connection_;
    Display* display_;
    bool available_ = false;
    bool wanted_ = false;
    unsigned long pixel_ = 0;
    KeptWindow overlay_;
    KeptWindow shield_;
    // Other clients' windows in the shield, which are unmapped; theirs in
    // the overlay window are left to them (a compositor's), and the shield
    // is raised above them.
    ForeignChildren children_;
    bool restack_ = false;
    bool raiseShield_ = false;
    unsigned generation_ = 0;
};

}  // namespace kestavo::x11
