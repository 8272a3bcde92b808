/*
 * Translates X11 keysyms in two independent ways: virtualKey gives the key code for key events,
 * and keysymText gives the UTF-8 that the key types. One keysym may have both, either or neither:
 * a letter has both, Return only a key code, and an accented Latin-1 letter only text.
 */
#include "platform/keysyms/keysym_keys.h"

#include "platform/forms/events.h"

namespace kestavo::keysyms {
namespace {

// The keysyms the runtime names, by their fixed numbers.
enum : std::uint32_t {
    kSpace = 0x0020,
    kDigit0 = 0x0030,
    kDigit9 = 0x0039,
    kUpperA = 0x0041,
    kUpperZ = 0x005a,
    kLowerA = 0x0061,
    kLowerZ = 0x007a,
    // What X11 commonly sends for Tab with Shift held; it is mapped to the plain Tab key.
    kIsoLeftTab = 0xfe20,
    kBackSpace = 0xff08,
    kTab = 0xff09,
    kReturn = 0xff0d,
    kEscape = 0xff1b,
    kHome = 0xff50,
    kLeft = 0xff51,
    kUp = 0xff52,
    kRight = 0xff53,
    kDown = 0xff54,
    kEnd = 0xff57,
    kKpEnter = 0xff8d,
    kKpHome = 0xff95,
    kKpLeft = 0xff96,
    kKpUp = 0xff97,
    kKpRight = 0xff98,
    kKpDown = 0xff99,
    kKpEnd = 0xff9c,
    kKpDelete = 0xff9f,
    kF1 = 0xffbe,
    kF24 = 0xffd5,
    kShiftL = 0xffe1,
    kShiftR = 0xffe2,
    kControlL = 0xffe3,
    kControlR = 0xffe4,
    kAltL = 0xffe9,
    kAltR = 0xffea,
    kDelete = 0xffff,
    kUnicodeFlag = 0x01000000,
};

}  // namespace

std::int16_t virtualKey(std::uint32_t keysym) {
    using namespace forms;
    // Relies on the function keys being consecutive in both numberings: F5 is 0xffc2, 4 past kF1,
    // and so becomes vbKeyF1 + 4.
    if (keysym >= kF1 && keysym <= kF24) return static_cast<std::int16_t>(vbKeyF1 + (keysym - kF1));
    // Both cases of a letter give the capital's code, so the key code alone does not tell whether
    // Shift was held.
    if (keysym >= kLowerA && keysym <= kLowerZ) return static_cast<std::int16_t>('A' + (keysym - kLowerA));
    if (keysym >= kUpperA && keysym <= kUpperZ) return static_cast<std::int16_t>(keysym);
    if (keysym >= kDigit0 && keysym <= kDigit9) return static_cast<std::int16_t>(keysym);
    switch (keysym) {
    case kEscape: return vbKeyEscape;
    case kReturn:
    case kKpEnter: return vbKeyReturn;
    case kTab:
    case kIsoLeftTab: return vbKeyTab;
    case kBackSpace: return vbKeyBack;
    case kDelete:
    case kKpDelete: return vbKeyDelete;
    case kHome:
    case kKpHome: return vbKeyHome;
    case kEnd:
    case kKpEnd: return vbKeyEnd;
    case kLeft:
    case kKpLeft: return vbKeyLeft;
    case kUp:
    case kKpUp: return vbKeyUp;
    case kRight:
    case kKpRight: return vbKeyRight;
    case kDown:
    case kKpDown: return vbKeyDown;
    case kSpace: return vbKeySpace;
    // Left and right modifiers share one code and cannot be told apart afterwards.
    case kShiftL:
    case kShiftR: return 16;
    case kControlL:
    case kControlR: return 17;
    case kAltL:
    case kAltR: return 18;
    // Zero means that the keysym has no key code here.
    default: return 0;
    }
}

std::string keysymText(std::uint32_t keysym) {
    std::uint32_t code = 0;
    // In these two ranges a keysym equals its Latin-1 code point; the control codes between them
    // are left out.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        code = keysym;
    } else if ((keysym & 0xff000000U) == kUnicodeFlag) {
        // The low 24 bits are the code point itself: 0x01004e2d is U+4E2D, which the three-byte
        // branch below turns into E4 B8 AD.
        code = keysym & 0x00ffffffU;
    } else {
        // Keys such as Return, Tab and the arrows end here and type nothing.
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
    // Still empty for a value of 0x110000 or more, which lies beyond Unicode and matches no
    // branch.
    return out;
}

}  // namespace kestavo::keysyms
