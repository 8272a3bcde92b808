#pragma once

#include <wayland-client.h>

#include "platform/wayland/layer_surface.h"

namespace kestavo::wayland {

// How the form's layer surface asks for the keyboard. Unlocked, on
// demand: the compositor gives it at start and at a click on the panel,
// never because the pointer passes over it, and a click on another window
// takes it away. A compositor that hands it straight back after such a
// click (sway 1.7 re-focuses the layer surface it had) is answered by
// asking for none until the panel is clicked again. Locked, exclusively;
// if another client holds the keyboard all the same (an overlay surface
// older than ours on a compositor without a session lock), it says so
// once per lock, on stderr and in the system log.
class KeyboardClaim {
public:

    KeyboardFocus wanted() const;
    // The surface the form is shown on; a new one starts afresh.
    void setSurface(wl_surface* surface);
    void setLocked(bool locked);
    void pointerOver(bool over) { pointerOver_ = over; }
    // A button pressed on the form's surface.
    void clicked();
    // The compositor has handled the lock: the keyboard should be ours.
    // `keyboardSurface` is where a seat's keyboard is, if it has one; told
    // once for each seat.
    void lockTookHold(bool seatHasKeyboard, wl_surface* keyboardSurface);
    // A seat's keyboard came to a surface or left it.
    void focusChanged(wl_surface* surface, bool entered);

private:
    void noticeTaken();

    wl_surface* surface_ = nullptr;
    bool locked_ = false;
    bool pointerOver_ = false;
    bool letGo_ = false;
    bool enteredBefore_ = false;
    bool noticed_ = false;
};

}  // namespace kestavo::wayland
