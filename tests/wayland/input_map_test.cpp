/*
 * Checks how keyboard and pointer input from Wayland is turned into the runtime's terms: keysyms
 * into virtual-key codes and text, evdev buttons and modifiers into bit masks, and the decision
 * whether a key types its text. Keysyms are looked up by name through xkbcommon, which also serves
 * as the reference for the text.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/forms/events.h"
#include "platform/keysyms/keysym_keys.h"
#include "platform/wayland/input_map.h"

namespace kestavo::wayland {
namespace {

// xkbcommon's keysyms are X's: the shared table reads them by name.
TEST(WaylandInputMap, XkbKeysymsBecomeVirtualKeys) {
    struct Case {
        const char* name;
        std::int16_t code;
    };
    // Letters give the code of the capital whatever their case, so "a" gives 'A'. Keypad keys
    // share the code of their plain twins, and a keysym without a virtual key, such as eacute,
    // gives 0.
    const Case cases[] = {
        {"Escape", forms::vbKeyEscape}, {"F1", forms::vbKeyF1},          {"F12", 123},
        {"Return", forms::vbKeyReturn}, {"KP_Enter", forms::vbKeyReturn}, {"ISO_Left_Tab", forms::vbKeyTab},
        {"BackSpace", forms::vbKeyBack}, {"Delete", forms::vbKeyDelete},  {"Home", forms::vbKeyHome},
        {"End", forms::vbKeyEnd},       {"Left", forms::vbKeyLeft},       {"KP_Down", forms::vbKeyDown},
        {"a", 'A'},                     {"Z", 'Z'},                       {"7", '7'},
        {"space", forms::vbKeySpace},   {"Shift_L", 16},                  {"eacute", 0},
    };
    for (const Case& c : cases) {
        xkb_keysym_t keysym = xkb_keysym_from_name(c.name, XKB_KEYSYM_NO_FLAGS);
        // A misspelt name yields NoSymbol; stopping here keeps it from passing as a key that
        // rightly maps to 0.
        ASSERT_NE(keysym, static_cast<xkb_keysym_t>(XKB_KEY_NoSymbol)) << c.name;
        EXPECT_EQ(keysyms::virtualKey(keysym), c.code) << c.name;
    }
}

TEST(WaylandInputMap, KeysymTextMatchesXkbcommon) {
    // The names cover UTF-8 of one to four bytes: a has one, eacute two, U5BC6 three and U1F600
    // four.
    for (const char* name : {"a", "eacute", "U5BC6", "U1F600", "space"}) {
        xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
        char expected[16] = {};
        xkb_keysym_to_utf8(keysym, expected, sizeof expected);
        EXPECT_EQ(keysyms::keysymText(keysym), expected) << name;
    }
    EXPECT_EQ(keysyms::keysymText(xkb_keysym_from_name("F1", XKB_KEYSYM_NO_FLAGS)), "");
}

TEST(WaylandInputMap, EvdevButtonsBecomeTheRuntimesMask) {
    EXPECT_EQ(buttonMask(BTN_LEFT), forms::vbLeftButton);
    EXPECT_EQ(buttonMask(BTN_RIGHT), forms::vbRightButton);
    EXPECT_EQ(buttonMask(BTN_MIDDLE), forms::vbMiddleButton);
    // A button the runtime has no bit for gives an empty mask, not one of the three others.
    EXPECT_EQ(buttonMask(BTN_SIDE), 0);
    EXPECT_EQ(shiftMask(true, true, true), forms::vbShiftMask | forms::vbCtrlMask | forms::vbAltMask);
    EXPECT_EQ(shiftMask(false, false, false), 0);
}

TEST(WaylandInputMap, OnlyPrintableTextWithoutCtrlOrAltIsTyped) {
    EXPECT_TRUE(typesText("a", 0));
    EXPECT_TRUE(typesText("A", forms::vbShiftMask));
    // U+5BC6 in UTF-8: bytes above 0x7F must not be taken for control characters, while 0x7F
    // itself, below, is one.
    EXPECT_TRUE(typesText("\xE5\xAF\x86", 0));
    EXPECT_FALSE(typesText("", 0));
    EXPECT_FALSE(typesText("\r", 0));
    EXPECT_FALSE(typesText("\x1b", 0));
    EXPECT_FALSE(typesText("\x7f", 0));
    // The text is printable here; the modifier alone makes the key a command.
    EXPECT_FALSE(typesText("c", forms::vbCtrlMask));
    EXPECT_FALSE(typesText("x", forms::vbAltMask));
}

}  // namespace
}  // namespace kestavo::wayland
