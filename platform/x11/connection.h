#pragma once

#include <X11/Xlib.h>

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
    Window root() const { return root_; }
    int screen() const { return screen_; }
    int fd() const { return ConnectionNumber(display_); }
    const Atoms& atoms() const { return atoms_; }

    // The primary monitor in root pixels, cut to the root: RandR's primary
    // monitor or output, else the first connected output, else the whole
    // root window.
    const forms::PixelRect& primary() const { return primary_; }
    // Reads the primary monitor again after a RandR change; true if it moved
    // or changed size.
    bool refreshPrimary();
    // RandR's first event number, or -1 without RandR.
    int randrEventBase() const { return randrEventBase_; }
    // SHAPE's first event number, or -1 without the extension.
    int shapeEventBase() const { return shapeEventBase_; }
    // Xwayland serves X programs on a Wayland desktop.
    bool xwayland() const;
    int rootWidth() const { return DisplayWidth(display_, screen_); }
    int rootHeight() const { return DisplayHeight(display_, screen_); }

private:
    forms::PixelRect findPrimary() const;

    Display* display_;
    Window root_;
    int screen_;
    Atoms atoms_{};
    forms::PixelRect primary_;
    int randrEventBase_ = -1;
    int shapeEventBase_ = -1;
};

}  // namespace kestavo::x11
