#include "platform/wayland/keyboard_claim.h"

#include "platform/report/report.h"

namespace kestavo::wayland {

KeyboardFocus KeyboardClaim::wanted() const {
    if (locked_) return KeyboardFocus::Exclusive;
    return letGo_ ? KeyboardFocus::None : KeyboardFocus::OnDemand;
}

void KeyboardClaim::setSurface(wl_surface* surface) {
    if (surface == surface_) return;
    surface_ = surface;
    enteredBefore_ = false;
    letGo_ = false;
}

void KeyboardClaim::setLocked(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    letGo_ = false;
    noticed_ = false;
}

void KeyboardClaim::clicked() { letGo_ = false; }

void KeyboardClaim::lockTookHold(bool seatHasKeyboard, wl_surface* keyboardSurface) {
    if (locked_ && seatHasKeyboard && keyboardSurface != surface_) noticeTaken();
}

void KeyboardClaim::focusChanged(wl_surface* surface, bool entered) {
    if (surface_ == nullptr || surface != surface_) return;
    if (locked_) {
        if (!entered) noticeTaken();
        return;
    }
    // The first focus is the start's; a later one while the pointer is
    // elsewhere follows a click on another window, which should have kept it.
    if (entered && enteredBefore_ && !pointerOver_) letGo_ = true;
    // Set after the test above, so that a surface's first focus does not count as one handed back.
    if (entered) enteredBefore_ = true;
}

void KeyboardClaim::noticeTaken() {
    if (noticed_) return;
    noticed_ = true;
    report::warning("another client holds the keyboard while the panel is locked: it may read what is typed, the "
                "password too; the compositor offers no session lock to prevent it");
}

}  // namespace kestavo::wayland
