#pragma once

#include <cstdint>

namespace kestavo::win32 {

// The runtime's words for what a mouse or key message carries.
// `mkFlags` is a mouse message's wParam (MK_LBUTTON, MK_SHIFT, ...).
std::int16_t buttonMask(std::uintptr_t mkFlags);
// The runtime's button mask after a low-level mouse event (its WM_ code,
// as WH_MOUSE_LL reports it) when `held` were down before it.
std::int16_t buttonsAfter(std::int16_t held, std::uintptr_t mouseEvent);
std::int16_t mouseShiftMask(std::uintptr_t mkFlags, bool altDown);
// Shift, Ctrl and Alt as the keyboard holds them now.
std::int16_t keyboardShiftMask();

// Window pixels to the runtime's twips.
inline float pixelsToTwips(int pixels) { return static_cast<float>(pixels) * 15.0f; }

}  // namespace kestavo::win32
