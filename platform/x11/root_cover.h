#pragma once

#include <X11/Xlib.h>

#include "platform/x11/connection.h"
#include "platform/x11/foreign_children.h"
#include "platform/x11/kept_window.h"
#include "platform/x11/x11_desktop_services.h"

namespace kestavo::x11 {

// While the lock covers the primary monitor, the rest of the screen: one
// window the size of the root, right below the form's window, that shows
// only its background pixel, the form's back colour. The server fills it;
// nothing is painted. It is kept by the same rules as the form's window,
// and no other client's window shows in it.
class RootCover {
public:
    RootCover(Connection& connection, X11DesktopServices& desktop);
    ~RootCover();
    RootCover(const RootCover&) = delete;
    RootCover& operator=(const RootCover&) = delete;

    // Covers the root in `pixel` from now on, or not at all.
    void cover(unsigned long pixel);
    void uncover();
    bool covering() const { return window_.window() != None; }

    void observe(const XEvent& event);
    // True once the cover holds (or none is wanted).
    bool enforce();

private:
    void create();
    void destroy();

    Connection& connection_;
    Display* display_;
    X11DesktopServices& desktop_;
    KeptWindow window_;
    // Other clients' windows mapped inside it, which are unmapped.
    ForeignChildren children_;
    unsigned long pixel_ = 0;
};

}  // namespace kestavo::x11
