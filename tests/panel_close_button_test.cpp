/*
 * Checks the close button's hover picture, its click and its tip. Moving onto Image10 gives it the
 * picture of the hidden Itemp, and it keeps that picture until the pointer meets one of the
 * surfaces that turn it off. HoverPanel starts with the hover on, HoverOff moves once from there,
 * and HoverWithButtonsHeld repeats the moves with mouse buttons down. A click closes the program
 * only while the panel is unlocked.
 */
#include <gtest/gtest.h>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

// Points on the unlocked panel, in twips.
constexpr float kOnCloseButtonX = 4100;
// Both values count from the panel's corner, so a test on a locked panel adds Picture1's Left and
// Top to them.
constexpr float kOnCloseButtonY = 150;

struct HoverPanel : Panel {
    HoverPanel() { display.moveTo(kOnCloseButtonX, kOnCloseButtonY); }
    // Compares which picture object is shown, not what it looks like.
    bool hoverShown() const { return form.Image10.Picture() == form.Itemp.Picture(); }
};

TEST(CloseButton, HoverTakesItempsVeryPictureAndItsSize) {
    Panel panel;
    EXPECT_TRUE(panel.form.Image10.Picture()->empty());
    // The button starts 225 wide and takes the picture's 195 by 270 on hover, so its own edges
    // move with the state.
    EXPECT_EQ(panel.form.Image10.Width(), 225);
    panel.display.moveTo(kOnCloseButtonX, kOnCloseButtonY);
    EXPECT_EQ(panel.form.Image10.Picture(), panel.form.Itemp.Picture()) << "the same object, not a copy";
    EXPECT_EQ(panel.form.Image10.Width(), 195);
    EXPECT_EQ(panel.form.Image10.Height(), 270);
    EXPECT_FALSE(panel.form.Itemp.Visible());
}

struct HoverCase {
    const char* name;
    float x, y;
    bool stillShown;
    friend void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }
};

class HoverOff : public ::testing::TestWithParam<HoverCase> {};

// Each case gets a fresh panel and makes a single jump with no points in between. Going straight
// onto I_M therefore skips the band at 3985 and keeps the hover, although a slow move to the left
// would cross that band and lose it.
TEST_P(HoverOff, OnlyTheBandsAroundTheButtonAndTheRightEdgeTurnItOff) {
    const HoverCase& c = GetParam();
    HoverPanel panel;
    ASSERT_TRUE(panel.hoverShown());
    panel.display.moveTo(c.x, c.y);
    EXPECT_EQ(panel.hoverShown(), c.stillShown) << c.name;
}

// Five places turn the hover off and six leave it on.
INSTANTIATE_TEST_SUITE_P(
    Bands, HoverOff,
    ::testing::Values(HoverCase{"between I_M and the button", 3985, 200, false},
                      HoverCase{"above the button", 4100, 35, false},
                      HoverCase{"below the button", 4100, 340, false},
                      HoverCase{"right of the button", 4250, 200, false},
                      HoverCase{"the right edge Image9", 4200, 1000, false},
                      HoverCase{"the bare body below", 3900, 600, true},
                      HoverCase{"straight onto I_M", 3000, 200, true},
                      HoverCase{"the password box", 1500, 800, true},
                      HoverCase{"the keys icon", 3300, 1300, true},
                      HoverCase{"the bottom edge", 2000, 2200, true},
                      HoverCase{"the left edge", 50, 1000, true}),
    caseName<HoverCase>);

// While locked the window is larger than the panel, and 300 twips past the panel's right edge the
// pointer is on the window itself.
TEST(CloseButton, TheWindowsOwnSurfaceTurnsTheHoverOffWhileLocked) {
    HoverPanel panel;
    panel.lockWith("pw");
    float right = panel.form.Picture1.Left() + panel.form.Picture1.Width();
    panel.display.moveTo(right + 300, panel.form.Picture1.Top() + 300);
    EXPECT_FALSE(panel.hoverShown());
}

TEST(CloseButton, ClickClosesOnlyWhileUnlockedAndLockedKeepsTheHover) {
    HoverPanel panel;
    panel.lockWith("pw");
    // The locked panel stands inside a window at 0, 0, so its offset is added here. After the
    // unlock the window is the panel's size again and the plain constants hit the button.
    float x = panel.form.Picture1.Left() + kOnCloseButtonX;
    float y = panel.form.Picture1.Top() + kOnCloseButtonY;
    panel.display.clickAt(x, y);
    EXPECT_FALSE(panel.display.ended());
    EXPECT_TRUE(panel.hoverShown());
    panel.typeAndPressEnter("pw");
    panel.display.clickAt(kOnCloseButtonX, kOnCloseButtonY);
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 0);
}

TEST(CloseButton, ShowsItsTipAfterTheHoverDelay) {
    Panel panel;
    panel.display.moveTo(kOnCloseButtonX, kOnCloseButtonY);
    // Enough time for the tip to appear; the exact delay is not tested.
    panel.display.advance(600);
    EXPECT_TRUE(panel.display.app().tooltip().visible());
    EXPECT_EQ(panel.display.app().tooltip().text(), "退出");
}

// Buttons held from elsewhere, as a user sweeping across the strip does.
struct HeldCase {
    const char* name;
    float pressX, pressY;
    std::int16_t buttons;
    friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }
};

class HoverWithButtonsHeld : public ::testing::TestWithParam<HeldCase> {};

// The buttons go down away from the close button and are never released. The hover must still
// follow what lies under the pointer instead of staying with the control that was pressed, and
// passing over the button must not count as a click.
TEST_P(HoverWithButtonsHeld, GoesOnOverTheButtonAndOffOverTheBands) {
    const HeldCase& c = GetParam();
    Panel panel;
    panel.display.moveTo(c.pressX, c.pressY);
    // buttons is a bit mask: left and right together press those two in turn and skip the middle
    // one.
    for (std::int16_t button : {forms::vbLeftButton, forms::vbRightButton, forms::vbMiddleButton}) {
        if (c.buttons & button) panel.display.press(button);
    }
    auto shown = [&] { return panel.form.Image10.Picture() == panel.form.Itemp.Picture(); };
    panel.display.moveTo(kOnCloseButtonX, kOnCloseButtonY);
    EXPECT_TRUE(shown()) << "over the close button";
    panel.display.moveTo(4200, 1000);
    EXPECT_FALSE(shown()) << "over the right edge Image9";
    panel.display.moveTo(kOnCloseButtonX, kOnCloseButtonY);
    EXPECT_TRUE(shown()) << "over the close button again";
    panel.display.moveTo(4250, 200);
    EXPECT_FALSE(shown()) << "over the band right of the button";
    EXPECT_FALSE(panel.display.ended());
}

// On the title strip the left button would drag the window, so that place is used with the middle
// and right buttons.
INSTANTIATE_TEST_SUITE_P(Presses, HoverWithButtonsHeld,
                         ::testing::Values(HeldCase{"left on the bare body", 3900, 600, forms::vbLeftButton},
                                           HeldCase{"right on the bare body", 3900, 600, forms::vbRightButton},
                                           HeldCase{"left and right on the bare body", 3900, 600,
                                                    forms::vbLeftButton | forms::vbRightButton},
                                           HeldCase{"middle on the title strip", 3000, 200, forms::vbMiddleButton},
                                           HeldCase{"right on the title strip", 3000, 200, forms::vbRightButton}),
                         caseName<HeldCase>);

}  // namespace
}  // namespace kestavo::testing
