#pragma once

#include <X11/Xlib.h>

#include "platform/x11/composite_shield.h"
#include "platform/x11/connection.h"
#include "platform/x11/root_cover.h"
#include "platform/x11/x11_desktop_services.h"

namespace kestavo::x11 {

// What covers the screen beside the form's window while the form covers
// the primary monitor: the cover of the other monitors (none with one
// monitor), and, where the server composites, the shield in the overlay
// window, into which the panel is then painted.
class ScreenCovers {
public:
    ScreenCovers(Connection& connection, X11DesktopServices& desktop);

    // The form covers the primary monitor at `formRect` (root pixels) in
    // `pixel`, or it does not.
    void update(bool covering, unsigned long pixel);

    // The shield that shows the panel while it is up; None otherwise.
    Window shield() const { return shield_.up() ? shield_.window() : None; }
    bool shieldMapped() const { return shield_.mapped(); }
    // Changes each time the shield is made anew or goes.
    unsigned generation() const { return shield_.up() ? shield_.generation() : 0; }

    // A window of ours that may lie in the shield (the message box), or
    // None.
    void allowInShield(Window own) { shield_.allowChild(own); }
    // The tip's window, which may lie there too, or None.
    void allowTipInShield(Window tip) { shield_.allowTip(tip); }

    void observe(const XEvent& event);
    // True once all holds.
    bool enforce();

private:
    Connection& connection_;
    RootCover cover_;
    CompositeShield shield_;
};

}  // namespace kestavo::x11
