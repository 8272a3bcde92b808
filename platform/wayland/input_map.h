#pragma once

#include <cstdint>

namespace kestavo::wayland {

// The runtime's mask of one evdev button (BTN_LEFT, BTN_RIGHT,
// BTN_MIDDLE); 0 for every other button.
std::int16_t buttonMask(std::uint32_t button);

// Shift, Ctrl and Alt held, as the runtime's shift mask.
std::int16_t shiftMask(bool shift, bool ctrl, bool alt);

// Whether UTF-8 text from a key is something to type: not empty, no
// control character, and not a Ctrl or Alt shortcut.
bool typesText(const char* utf8, std::int16_t shift);

}  // namespace kestavo::wayland
