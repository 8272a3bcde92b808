#pragma once

#include <cstdint>

#include "platform/forms/typed_text.h"

namespace kestavo::wayland {

// The runtime's mask of one evdev button (BTN_LEFT, BTN_RIGHT,
// BTN_MIDDLE); 0 for every other button.
std::int16_t buttonMask(std::uint32_t button);

// Shift, Ctrl and Alt held, as the runtime's shift mask.
std::int16_t shiftMask(bool shift, bool ctrl, bool alt);

// Whether a key's text is typed is the runtime's rule, as on every backend.
using forms::typesText;

}  // namespace kestavo::wayland
