#include "platform/wayland/input_map.h"

#include <linux/input-event-codes.h>

#include "platform/forms/events.h"

namespace kestavo::wayland {

std::int16_t buttonMask(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT: return forms::vbLeftButton;
    case BTN_RIGHT: return forms::vbRightButton;
    case BTN_MIDDLE: return forms::vbMiddleButton;
    default: return 0;
    }
}

std::int16_t shiftMask(bool shift, bool ctrl, bool alt) {
    int mask = 0;
    if (shift) mask |= forms::vbShiftMask;
    if (ctrl) mask |= forms::vbCtrlMask;
    if (alt) mask |= forms::vbAltMask;
    return static_cast<std::int16_t>(mask);
}

}  // namespace kestavo::wayland
