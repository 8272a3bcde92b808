#include "platform/x11/input_map.h"

#include <X11/keysym.h>

#include "platform/forms/events.h"

namespace kestavo::x11 {

std::int16_t virtualKey(KeySym keysym) {
    using namespace forms;
    if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<std::int16_t>(vbKeyF1 + (keysym - XK_F1));
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::int16_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::int16_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::int16_t>(keysym);
    switch (keysym) {
    case XK_Escape: return vbKeyEscape;
    case XK_Return:
    case XK_KP_Enter: return vbKeyReturn;
    case XK_Tab:
    case XK_ISO_Left_Tab: return vbKeyTab;
    case XK_BackSpace: return vbKeyBack;
    case XK_Delete:
    case XK_KP_Delete: return vbKeyDelete;
    case XK_Home:
    case XK_KP_Home: return vbKeyHome;
    case XK_End:
    case XK_KP_End: return vbKeyEnd;
    case XK_Left:
    case XK_KP_Left: return vbKeyLeft;
    case XK_Up:
    case XK_KP_Up: return vbKeyUp;
    case XK_Right:
    case XK_KP_Right: return vbKeyRight;
    case XK_Down:
    case XK_KP_Down: return vbKeyDown;
    case XK_space: return vbKeySpace;
    case XK_Shift_L:
    case XK_Shift_R: return 16;
    case XK_Control_L:
    case XK_Control_R: return 17;
    case XK_Alt_L:
    case XK_Alt_R: return 18;
    default: return 0;
    }
}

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

std::string keysymText(KeySym keysym) {
    unsigned long code = 0;
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        code = keysym;
    } else if ((keysym & 0xff000000UL) == 0x01000000UL) {
        code = keysym & 0x00ffffffUL;
    } else {
        return {};
    }
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace kestavo::x11
