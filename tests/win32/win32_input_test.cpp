/*
 * Checks how Windows mouse input becomes the runtime's button bits, Shift bits and twips. A window
 * message carries the whole state in its MK flags, so one call maps it. The low-level hook's
 * events carry no such flags, so there the held buttons are built up event by event, each result
 * going into the next call.
 */
#include <gtest/gtest.h>

#include "platform/forms/events.h"
#include "platform/win32/win32_input.h"
#include "tests/test_names.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

struct MouseFlags {
    const char* name;
    WPARAM mk;
    std::int16_t buttons;
    std::int16_t shift;
    friend void PrintTo(const MouseFlags& c, std::ostream* os) { *os << c.name; }
};

class MouseMasks : public ::testing::TestWithParam<MouseFlags> {};

TEST_P(MouseMasks, MapMkFlagsToTheRuntimesBits) {
    const MouseFlags& c = GetParam();
    EXPECT_EQ(buttonMask(c.mk), c.buttons);
    EXPECT_EQ(mouseShiftMask(c.mk, false), c.shift);
}

// The two numberings agree on left (1) and right (2) but not on middle, which is 0x10 among the MK
// flags and 4 in the runtime; 4 among the MK flags is Shift. All three buttons thus make 1+2+4 =
// 7, and flags passed through unmapped would fail.
INSTANTIATE_TEST_SUITE_P(
    Flags, MouseMasks,
    ::testing::Values(MouseFlags{"none", 0, 0, 0}, MouseFlags{"left", MK_LBUTTON, forms::vbLeftButton, 0},
                      MouseFlags{"right", MK_RBUTTON, forms::vbRightButton, 0},
                      MouseFlags{"middle", MK_MBUTTON, forms::vbMiddleButton, 0},
                      MouseFlags{"left and right", MK_LBUTTON | MK_RBUTTON, 3, 0},
                      MouseFlags{"all three buttons", MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 7, 0},
                      MouseFlags{"the X buttons", MK_XBUTTON1 | MK_XBUTTON2, 0, 0},
                      MouseFlags{"Shift with left", MK_SHIFT | MK_LBUTTON, forms::vbLeftButton, forms::vbShiftMask},
                      MouseFlags{"Ctrl and Shift", MK_CONTROL | MK_SHIFT, 0, forms::vbShiftMask | forms::vbCtrlMask}),
    kestavo::testing::caseName<MouseFlags>);

// The MK flags have no bit for Alt, so its state comes in as a separate argument.
TEST(MouseMasks, AltComesFromTheKeyboard) {
    EXPECT_EQ(mouseShiftMask(MK_CONTROL, true), forms::vbCtrlMask | forms::vbAltMask);
}

// Each press and release of the low-level hook changes its button alone;
// other events leave the mask as it was.
TEST(MouseButtons, FollowTheLowLevelHooksEvents) {
    using forms::vbLeftButton, forms::vbRightButton, forms::vbMiddleButton;
    std::int16_t held = 0;
    // The mask grows 0, 1, 3, 7 as each button goes down.
    for (WPARAM down : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) held = buttonsAfter(held, down);
    EXPECT_EQ(held, vbLeftButton | vbRightButton | vbMiddleButton);
    for (WPARAM other : {WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_XBUTTONDOWN, WM_XBUTTONUP}) {
        EXPECT_EQ(buttonsAfter(held, other), held) << other;
    }
    held = buttonsAfter(held, WM_RBUTTONUP);
    EXPECT_EQ(held, vbLeftButton | vbMiddleButton);
    held = buttonsAfter(buttonsAfter(held, WM_LBUTTONUP), WM_MBUTTONUP);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(buttonsAfter(0, WM_LBUTTONUP), 0) << "a release it never saw pressed";
}

TEST(Twips, AreFifteenPerPixel) {
    EXPECT_EQ(pixelsToTwips(285), 4275.0f);
    // Pixels must stay signed: -2 * 15 = -30.
    EXPECT_EQ(pixelsToTwips(-2), -30.0f) << "a captured pointer left of the window";
}

}  // namespace
}  // namespace kestavo::win32
