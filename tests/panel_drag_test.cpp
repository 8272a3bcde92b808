#include <gtest/gtest.h>

#include "core/twips.h"
#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using forms::vbLeftButton;
using forms::vbRightButton;

// The panel starts centred on 1920 x 1080, at 817.5, 463.5 pixels, which the
// system places on the whole pixels 818, 464 (halves to even).
constexpr float kStartLeft = 12270;
constexpr float kStartTop = 6960;

// Where a window asked for at `twips` stands: on the nearest whole pixel.
float placed(float twips) { return pixelsToTwips(twipsToPixels(twips)); }

struct DragCase {
    const char* name;
    float pressX, pressY;  // on I_M, twips
    float moveX, moveY;
    float anchorX;
    std::int32_t anchorY;
    float left, top;
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class DragArithmetic : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragArithmetic, MovesTheWindowByThePointersOffsetFromTheAnchor) {
    const DragCase& c = GetParam();
    Panel panel;
    panel.display.moveTo(c.pressX, c.pressY);
    panel.display.press(vbLeftButton);
    EXPECT_EQ(panel.form.lockState().dragAnchorX, c.anchorX) << c.name;
    EXPECT_EQ(panel.form.lockState().dragAnchorY, c.anchorY) << c.name;
    panel.display.moveTo(c.moveX, c.moveY);
    EXPECT_EQ(panel.form.Left(), c.left) << c.name;
    EXPECT_EQ(panel.form.Top(), c.top) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DragArithmetic,
    ::testing::Values(
        DragCase{"whole pixels", 150, 60, 180, 90, 150, 60, kStartLeft + 30, kStartTop + 30},
        // The anchor's rounding decides the pixel: Top + 8 lies past the half
        // pixel (464.53 to 465), Top + 7.5 would not (464.5 to 464).
        DragCase{"Y anchor 52.5 rounds to 52", 100.5f, 52.5f, 100.5f, 60, 100.5f, 52, kStartLeft, kStartTop + 15},
        // Top - 8 is 463.47 pixels, to 463; Top - 7.5 would be 463.5, to 464.
        DragCase{"Y anchor 53.5 rounds to 54", 10, 53.5f, 10, 46, 10, 54, kStartLeft, kStartTop - 15},
        // In single precision Left - (0.1 - 7.6000004) is 12277.5, a half
        // pixel that rounds to even 818; in double it would be past it, 819.
        DragCase{"X stays single precision", 0.1f, 0, 7.6000004f, 0, 0.1f, 0, kStartLeft, kStartTop},
        DragCase{"leftwards and up", 3000, 300, 10, 10, 3000, 300, placed(kStartLeft - 2990),
                 placed(kStartTop - 290)}),
    caseName<DragCase>);

// A real drag: the pointer moves on the screen in small steps, and the
// window follows each, so the pressed point stays under the pointer.
TEST(Drag, CarriesTheWindowAlongByThePointersOffsetPastTheScreensEdge) {
    Panel panel;
    panel.display.moveTo(3000, 300);
    panel.display.press(vbLeftButton);
    double x = kStartLeft + 3000;
    double y = kStartTop + 300;
    for (int step = 0; step < 60; ++step) {
        x -= 225;
        y -= 150;
        panel.display.moveOnScreen(x, y);
    }
    EXPECT_EQ(panel.form.Left(), kStartLeft - 13500);
    EXPECT_EQ(panel.form.Top(), kStartTop - 9000);
    panel.display.release(vbLeftButton);
}

// A quick drag: each step of (-10, -8) pixels leaves the 25-pixel strip
// before the window has followed, yet the handle pressed with the left
// button holds the mouse while that button is held alone, as a real
// system's capture does, so the window follows every step, and a jump
// onto the body too. Once the button is up, nothing is dragged.
TEST(Drag, AQuickDragThatLeavesTheStripAtEachStepStillCarriesTheWindow) {
    Panel panel;
    panel.display.moveTo(600, 75);  // 40, 5 pixels on I_M
    panel.display.press(vbLeftButton);
    double x = kStartLeft + 600;
    double y = kStartTop + 75;
    for (int step = 1; step <= 10; ++step) {
        x -= 150;
        y -= 120;
        panel.display.moveOnScreen(x, y);
        ASSERT_EQ(panel.form.Left(), kStartLeft - 150.0f * static_cast<float>(step)) << "step " << step;
        ASSERT_EQ(panel.form.Top(), kStartTop - 120.0f * static_cast<float>(step)) << "step " << step;
    }
    panel.display.moveOnScreen(x + 3000, y + 1800);  // one jump far off the strip
    EXPECT_EQ(panel.form.Left(), kStartLeft - 1500 + 3000);
    EXPECT_EQ(panel.form.Top(), kStartTop - 1200 + 1800);
    panel.display.release(vbLeftButton);
    panel.display.moveOnScreen(x + 3600, y + 1800);
    EXPECT_EQ(panel.form.Left(), kStartLeft - 1500 + 3000) << "no button held, no drag";
}

// There is no drag state beyond the held button: pressed elsewhere, the
// pointer drags only while it is over the title strip.
TEST(Drag, APressElsewhereDragsOnlyOverTheTitleStrip) {
    Panel panel;
    panel.display.moveTo(3000, 300);
    panel.display.press(vbLeftButton);
    panel.display.release(vbLeftButton);
    panel.display.moveTo(3900, 900);  // the bare body
    panel.display.press(vbLeftButton);
    panel.display.moveTo(3000, 300);  // onto the strip: the last anchor moves it
    EXPECT_EQ(panel.form.Left(), kStartLeft);
    EXPECT_EQ(panel.form.Top(), kStartTop);
    panel.display.moveTo(2985, 285);
    EXPECT_EQ(panel.form.Left(), kStartLeft - 15);
    EXPECT_EQ(panel.form.Top(), kStartTop - 15);
    panel.display.moveTo(2000, 1900);  // off the strip again: the body holds nothing
    EXPECT_EQ(panel.form.Left(), kStartLeft - 15);
}

TEST(Drag, WritesLeftBeforeTop) {
    Panel panel;
    panel.display.moveTo(100, 100);
    panel.display.press(vbLeftButton);
    std::size_t before = panel.display.host().placements().size();
    panel.display.moveTo(130, 145);
    const auto& placements = panel.display.host().placements();
    ASSERT_EQ(placements.size(), before + 2);
    EXPECT_EQ(placements[before].left, kStartLeft + 30);
    EXPECT_EQ(placements[before].top, kStartTop);
    EXPECT_EQ(placements[before + 1].top, kStartTop + 45);
}

TEST(Drag, OnlyTheLeftButtonAloneDrags) {
    Panel panel;
    panel.display.moveTo(100, 100);
    panel.display.press(vbLeftButton);
    panel.display.press(vbRightButton);
    panel.display.moveTo(400, 300);
    EXPECT_EQ(panel.form.Left(), kStartLeft) << "left and right together do not drag";
    panel.display.release(vbLeftButton);
    panel.display.release(vbRightButton);

    panel.display.moveTo(700, 200);
    panel.display.press(vbRightButton);
    EXPECT_EQ(panel.form.lockState().dragAnchorX, 100) << "a right press keeps the anchor";
    panel.display.moveTo(800, 200);
    EXPECT_EQ(panel.form.Left(), kStartLeft);
}

TEST(Drag, NothingMovesWhileLockedThoughThePressRecordsTheAnchor) {
    Panel panel;
    panel.lockWith("pw");
    // Locked, the panel stands at its old screen place inside the full-screen window.
    float x = panel.form.Picture1.Left() + 200;
    float y = panel.form.Picture1.Top() + 100;
    panel.display.moveTo(x, y);
    panel.display.press(vbLeftButton);
    EXPECT_EQ(panel.form.lockState().dragAnchorX, 200);
    EXPECT_EQ(panel.form.lockState().dragAnchorY, 100);
    panel.display.moveTo(x + 600, y + 200);  // still on I_M
    EXPECT_EQ(panel.form.Left(), 0);
    EXPECT_EQ(panel.form.Top(), 0);
    panel.display.release(vbLeftButton);

    panel.typeAndPressEnter("pw");
    EXPECT_EQ(panel.form.Left(), kStartLeft) << "the window comes back where the lock began";
    EXPECT_EQ(panel.form.Top(), kStartTop);
}

TEST(Drag, PressingTheTitleTextActsAsTheDragHandle) {
    Panel panel;
    panel.display.moveTo(1700, 150);  // on Label2, which lies behind I_M
    panel.display.press(vbLeftButton);
    panel.display.moveTo(1715, 150);
    EXPECT_EQ(panel.form.Left(), kStartLeft + 15);
}

}  // namespace
}  // namespace kestavo::testing
