// gtest first: X's None and Bool macros would break its headers.
#include <gtest/gtest.h>

#include "platform/forms/events.h"
#include "platform/x11/input_map.h"

#include <X11/keysym.h>

namespace kestavo::x11 {
namespace {

TEST(X11InputMap, KeysymsBecomeVirtualKeys) {
    struct Case {
        KeySym keysym;
        std::int16_t code;
    };
    // Letters give their capital's code in either case, and keypad keys share the code of their
    // twins. The last two are characters without a virtual key, so they give 0; 0x1005bc6 is X's
    // form of a Unicode character, 0x1000000 plus U+5BC6.
    const Case cases[] = {
        {XK_Escape, forms::vbKeyEscape}, {XK_F1, forms::vbKeyF1},     {XK_F12, 123},
        {XK_Return, forms::vbKeyReturn}, {XK_KP_Enter, forms::vbKeyReturn}, {XK_ISO_Left_Tab, forms::vbKeyTab},
        {XK_BackSpace, forms::vbKeyBack}, {XK_Delete, forms::vbKeyDelete}, {XK_Home, forms::vbKeyHome},
        {XK_End, forms::vbKeyEnd},       {XK_Left, forms::vbKeyLeft},  {XK_KP_Down, forms::vbKeyDown},
        {XK_a, 'A'},                     {XK_Z, 'Z'},                  {XK_7, '7'},
        {0x1005bc6, 0},                  {XK_eacute, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKey(c.keysym), c.code) << std::hex << c.keysym;
}

TEST(X11InputMap, ModifierStatesBecomeMasks) {
    // Shift 1, Ctrl 2 and Alt 4 (X's Mod1) make 7; Mod2 must add nothing.
    EXPECT_EQ(shiftMask(ShiftMask | ControlMask | Mod1Mask | Mod2Mask), 7);
    EXPECT_EQ(shiftMask(LockMask), 0);
    // The runtime numbers right 2 and middle 4; X numbers them the other way.
    EXPECT_EQ(buttonsHeld(Button1Mask | Button3Mask), forms::vbLeftButton | forms::vbRightButton);
    EXPECT_EQ(buttonsHeld(Button2Mask), forms::vbMiddleButton);
    // Here the argument is the number of a single button, not a state mask as above.
    EXPECT_EQ(buttonMask(Button3), forms::vbRightButton);
    EXPECT_EQ(buttonMask(Button2), forms::vbMiddleButton);
    // X reports wheel steps as presses of button 4 and up, which hold no button.
    EXPECT_EQ(buttonMask(Button4), 0);
}

TEST(X11InputMap, KeysymTextIsUtf8) {
    EXPECT_EQ(keysymText(XK_a), "a");
    EXPECT_EQ(keysymText(XK_eacute), "\xC3\xA9");
    EXPECT_EQ(keysymText(0x1005bc6), "\xE5\xAF\x86");  // 密
    EXPECT_EQ(keysymText(0x101F600), "\xF0\x9F\x98\x80");
    // Keys that print nothing give empty text, Return included.
    EXPECT_EQ(keysymText(XK_F1), "");
    EXPECT_EQ(keysymText(XK_Return), "");
}

}  // namespace
}  // namespace kestavo::x11
