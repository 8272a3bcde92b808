#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "platform/forms/application.h"

namespace kestavo::x11 {

// The core keyboard and pointer taken for us alone, as the step before a
// lock shows anything. Another client's grab may be brief (a menu, a drag,
// a key chord of a window manager), so both are tried again for a while,
// as i3lock does, before the lock gives up.
struct InputHold {
    bool keyboard = false;  // the keyboard grab of the root is ours
    bool pointer = false;   // the pointer grab of the root is ours, unconfined
    unsigned long keyboardSerial = 0;

    bool both() const { return keyboard && pointer; }
    // What another program keeps, for the user: "" once both are held.
    std::string refusal() const;
};

inline constexpr std::int64_t kInputHoldMs = 3000;

// Tries until both grabs are held or `budgetMs` has passed; a grab got on
// an early try is kept. On failure what was got is let go again.
InputHold holdInput(Display* display, Window root, const forms::Clock& clock, std::int64_t budgetMs = kInputHoldMs);

}  // namespace kestavo::x11
