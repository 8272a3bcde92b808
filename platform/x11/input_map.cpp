#include "platform/x11/input_map.h"

#include "platform/forms/events.h"
#include "platform/keysyms/keysym_keys.h"

namespace kestavo::x11 {

std::int16_t virtualKey(KeySym keysym) { return keysyms::virtualKey(static_cast<std::uint32_t>(keysym)); }

std::int16_t shiftMask(unsigned int state) {
    int mask = 0;
    if (state & ShiftMask) mask |= forms::vbShiftMask;
    if (state & ControlMask) mask |= forms::vbCtrlMask;
    if (state & Mod1Mask) mask |= forms::vbAltMask;
    return static_cast<std::int16_t>(mask);
}

std::int16_t buttonsHeld(unsigned int state) {
    int mask = 0;
    if (state & Button1Mask) mask |= forms::vbLeftButton;
    if (state & Button3Mask) mask |= forms::vbRightButton;
    if (state & Button2Mask) mask |= forms::vbMiddleButton;
    return static_cast<std::int16_t>(mask);
}

std::int16_t buttonMask(unsigned int button) {
    switch (button) {
    case Button1: return forms::vbLeftButton;
    case Button2: return forms::vbMiddleButton;
    case Button3: return forms::vbRightButton;
    default: return 0;
    }
}

std::string keysymText(KeySym keysym) { return keysyms::keysymText(static_cast<std::uint32_t>(keysym)); }

}  // namespace kestavo::x11
