// Where a control's tip stands: in a window of its own beside the pointer,
// whole on the screen, wherever the form stands on it.
#include <gtest/gtest.h>

#include "tests/test_form.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

// The screen is 640 x 400 pixels; the form and its image `front` are
// 100 x 100; "tip" measures 26 x 18 with its frame.
struct TipPlace {
    const char* name;
    int formX, formY;        // the form's place on the screen, in pixels
    int pointerX, pointerY;  // in the form, in pixels
    forms::PixelRect expected;
    friend void PrintTo(const TipPlace& c, std::ostream* os) { *os << c.name; }
};

class TipPlacement : public ::testing::TestWithParam<TipPlace> {};

TEST_P(TipPlacement, BesideThePointerAndWholeOnTheScreen) {
    const TipPlace& c = GetParam();
    headless::HeadlessApp display(640 * TwipsPerPixel, 400 * TwipsPerPixel);
    TestForm form{display.app()};
    display.start(form);
    form.Move(pixelsToTwips(c.formX), pixelsToTwips(c.formY), 1500, 1500);
    form.front.ToolTipText("tip");
    display.moveTo(pixelsToTwips(c.pointerX), pixelsToTwips(c.pointerY));
    display.advance(forms::Tooltip::kInitialDelayMs);
    ASSERT_TRUE(display.host().tip());
    EXPECT_EQ(display.host().tip()->box, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, TipPlacement,
    ::testing::Values(
        TipPlace{"below the pointer", 100, 100, 50, 50, {150, 170, 26, 18}},
        TipPlace{"reaching beyond the form's right edge", 400, 100, 90, 10, {490, 130, 26, 18}},
        TipPlace{"the form at the screen's right edge: moved left to stay whole", 540, 100, 95, 10, {614, 130, 26, 18}},
        TipPlace{"the form at the screen's bottom: above the pointer", 100, 300, 50, 90, {150, 370, 26, 18}},
        TipPlace{"the screen's bottom right corner", 540, 300, 78, 95, {614, 375, 26, 18}}),
    caseName<TipPlace>);

// The tip appears beside the pointer where it rests when the delay is
// over, and stays there while the pointer moves on over the control.
TEST(Tooltip, AppearsWhereThePointerRestsAndStaysThere) {
    headless::HeadlessApp display(640 * TwipsPerPixel, 400 * TwipsPerPixel);
    TestForm form{display.app()};
    display.start(form);
    form.Move(0, 0, 3000, 3000);
    form.front.ToolTipText("tip");
    display.moveTo(pixelsToTwips(10), pixelsToTwips(10));
    display.advance(forms::Tooltip::kInitialDelayMs - 1);
    display.moveTo(pixelsToTwips(40), pixelsToTwips(30));
    display.advance(1);
    ASSERT_TRUE(display.host().tip());
    EXPECT_EQ(display.host().tip()->box, (forms::PixelRect{40, 50, 26, 18}));
    display.moveTo(pixelsToTwips(60), pixelsToTwips(60));
    ASSERT_TRUE(display.host().tip());
    EXPECT_EQ(display.host().tip()->box, (forms::PixelRect{40, 50, 26, 18}));
}

}  // namespace
}  // namespace kestavo::testing
