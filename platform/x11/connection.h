#pragma once

#include <X11/Xlib.h>

#include "platform/cairo/pixel_scale.h"
#include "platform/forms/form.h"
#include "platform/forms/painter.h"

namespace kestavo::x11 {

// The atoms the backend names, interned once.
struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmName;
    Atom netWmIcon;
    Atom netWmPid;
    Atom netWmState;
    Atom netWmStateAbove;
    Atom netWmWindowType;
    Atom netWmWindowTypeDialog;
    Atom utf8String;
};

// The connection to the X server on $DISPLAY. Losing it ends the program
// with a message on stderr; protocol errors of requests whose results the
// program never reads (a raise of a window gone) are reported, not fatal.
class Connection {
public:
    // Throws std::runtime_error when the display cannot be opened.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    // The display's name, as $DISPLAY gave it.
    const char* name() const { return DisplayString(display_); }
    Window root() const { return root_; }
    int screen() const { return screen_; }
    int fd() const { return ConnectionNumber(display_); }
    const Atoms& atoms() const { return atoms_; }

    // The primary monitor in root pixels, cut to the root: RandR's primary
    // monitor or output, else the first connected output, else the whole
    // root window. One that cannot hold the panel (needRoomFor) counts as
    // the whole root, so that the panel always shows.
    const forms::PixelRect& primary() const { return primary_; }
    // Reads the primary monitor again after a RandR change; true if it or
    // the root moved or changed size.
    bool refreshPrimary();
    // The panel's size in its own pixels, which the primary monitor must
    // hold; the monitor last read is measured against it.
    void needRoomFor(int width, int height);

    // Root pixels per panel pixel, as the desktop asks (display_scale.h).
    const cairo_backend::PixelScale& scale() const { return scale_; }
    // The primary monitor in panel pixels: its size at the scale, to the
    // nearest pixel.
    forms::PixelRect logicalPrimary() const;
    // The same as the runtime's screen.
    forms::ScreenObject runtimeScreen() const;
    // RandR's first event number, or -1 without RandR.
    int randrEventBase() const { return randrEventBase_; }
    // SHAPE's first event number, or -1 without the extension.
    int shapeEventBase() const { return shapeEventBase_; }
    // Xwayland serves X programs on a Wayland desktop.
    bool xwayland() const;
    int rootWidth() const { return DisplayWidth(display_, screen_); }
    int rootHeight() const { return DisplayHeight(display_, screen_); }

private:
    // RandR's primary monitor cut to the root, as RandR tells it; the
    // root where it is off the root or of no size, or RandR has none.
    forms::PixelRect readPrimary() const;
    // That monitor, or the root where it cannot hold the panel.
    forms::PixelRect fitPrimary() const;

    Display* display_;
    Window root_;
    int screen_;
    Atoms atoms_{};
    cairo_backend::PixelScale scale_;
    forms::PixelRect room_{};
    forms::PixelRect monitor_;
    forms::PixelRect primary_;
    forms::PixelRect rootSize_;
    int randrEventBase_ = -1;
    int shapeEventBase_ = -1;
};

}  // namespace kestavo::x11
