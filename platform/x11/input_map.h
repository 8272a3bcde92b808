#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace kestavo::x11 {

// The runtime's virtual-key code for an X keysym, or 0 for none.
std::int16_t virtualKey(KeySym keysym);

// Shift, Ctrl and Alt of an X modifier state as the runtime's shift mask.
std::int16_t shiftMask(unsigned int state);

// Buttons held in an X modifier state as the runtime's button mask.
std::int16_t buttonsHeld(unsigned int state);

// The runtime's mask of one X button (1 left, 2 middle, 3 right); 0 for
// the wheel and extra buttons.
std::int16_t buttonMask(unsigned int button);

// The text a keysym types when no input method can say: Latin-1 and
// Unicode keysyms, as UTF-8; empty for function keys.
std::string keysymText(KeySym keysym);

}  // namespace kestavo::x11
