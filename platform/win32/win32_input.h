#pragma once

#include <cstdint>

namespace kestavo::win32 {

// The runtime's words for what a mouse or key message carries.
// `mkFlags` is a mouse message's wParam (MK_LBUTTON, MK_SHIFT, ...).
std::int16_t buttonMask(std::uintptr_t mkFlags);
// The mouse buttons that the thread's input state holds down, as MK_
// flags. It follows the input messages read so far and ignores posted
// ones, so a message that another program posts cannot claim a button.
std::uintptr_t buttonsInInputState();
std::int16_t mouseShiftMask(std::uintptr_t mkFlags, bool altDown);
// Shift, Ctrl and Alt as the keyboard holds them now.
std::int16_t keyboardShiftMask();

// Window pixels to the runtime's twips.
inline float pixelsToTwips(int pixels) { return static_cast<float>(pixels) * 15.0f; }

}  // namespace kestavo::win32
