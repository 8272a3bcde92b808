#include <gtest/gtest.h>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using Kind = DesktopCall::Kind;
constexpr float kPx = 15.0f;  // twips per pixel
constexpr int kPanelWidth = 285;
constexpr int kPanelHeight = 153;

// The panel is placed at 600, 400 on a 1024 x 768 screen and locked; then
// the screen changes to the new size. Pixels throughout.
struct ScreenChange {
    const char* name;
    int screenWidth, screenHeight;
    int panelX, panelY;  // where the panel stands afterwards
    bool moves;
    friend void PrintTo(const ScreenChange& c, std::ostream* os) { *os << c.name; }
};

float twips(int pixels) { return static_cast<float>(pixels) * kPx; }
ClipRect panelRect(int x, int y) { return {x, y, x + kPanelWidth, y + kPanelHeight}; }

class LockedScreenChange : public ::testing::TestWithParam<ScreenChange> {};

TEST_P(LockedScreenChange, KeepsThePanelOnTheScreenAndTheCursorInThePanel) {
    const ScreenChange& c = GetParam();
    Panel panel(1024 * kPx, 768 * kPx);
    panel.form.Move(600 * kPx, 400 * kPx, panel.form.Width(), panel.form.Height());
    panel.lockWith("pw");
    ASSERT_EQ(panel.form.lockState().clipRect, panelRect(600, 400));
    panel.desktop.clear();

    panel.display.app().screenChanged(forms::ScreenObject(twips(c.screenWidth), twips(c.screenHeight)));

    EXPECT_EQ(panel.form.Width(), twips(c.screenWidth)) << "the window covers the new screen";
    EXPECT_EQ(panel.form.Height(), twips(c.screenHeight));
    EXPECT_EQ(panel.form.Picture1.Left(), twips(c.panelX));
    EXPECT_EQ(panel.form.Picture1.Top(), twips(c.panelY));
    const ClipRect expected = panelRect(c.panelX, c.panelY);
    EXPECT_EQ(panel.form.lockState().clipRect, expected);
    if (c.moves) {
        ASSERT_EQ(panel.desktop.calls().size(), 1u);
        EXPECT_EQ(panel.desktop.calls()[0].kind, Kind::ClipCursor);
        EXPECT_EQ(rectOf(panel.desktop.calls()[0]), expected);
    } else {
        EXPECT_TRUE(panel.desktop.calls().empty()) << "a panel that stays inside is left alone";
    }

    // The ticks hold the cursor in the panel's new place.
    panel.display.advance(10);
    ASSERT_NE(panel.desktop.currentClip(), nullptr);
    EXPECT_EQ(*panel.desktop.currentClip(), expected);

    // The unlock brings the window back onto the panel where it now is.
    panel.typeAndPressEnter("pw");
    ASSERT_FALSE(panel.locked());
    EXPECT_EQ(panel.form.Left(), twips(c.panelX));
    EXPECT_EQ(panel.form.Top(), twips(c.panelY));
    EXPECT_EQ(panel.form.Width(), kPanelWidth * kPx);
    EXPECT_EQ(panel.form.Height(), kPanelHeight * kPx);
    EXPECT_EQ(panel.form.Picture1.Left(), 0);
    EXPECT_EQ(panel.form.Picture1.Top(), 0);
    EXPECT_EQ(*panel.desktop.currentClip(), (ClipRect{0, 0, c.screenWidth, c.screenHeight}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockedScreenChange,
    ::testing::Values(
        // The panel spans 600..885 by 400..553.
        ScreenChange{"narrower: outside on the right", 800, 768, 515, 400, true},
        ScreenChange{"lower: outside at the bottom", 1024, 480, 600, 327, true},
        ScreenChange{"smaller: outside on both", 640, 480, 355, 327, true},
        ScreenChange{"turned upright", 768, 1024, 483, 400, true},
        // Larger than the screen: centred, the half pixel rounded to even
        // (-42.5 to -42, -26.5 to -26).
        ScreenChange{"smaller than the panel", 200, 100, -42, -26, true},
        ScreenChange{"narrower than the panel only", 250, 768, -18, 400, true},
        ScreenChange{"smaller, the panel still inside", 900, 560, 600, 400, false},
        ScreenChange{"exactly to the panel's far edges", 885, 553, 600, 400, false},
        ScreenChange{"larger", 1920, 1080, 600, 400, false}),
    caseName<ScreenChange>);

// Unlocked, the window manager places the window: nothing moves, nothing
// is confined.
TEST(ScreenChange, WhileUnlockedMovesNothingAndConfinesNothing) {
    Panel panel(1024 * kPx, 768 * kPx);
    panel.form.Move(600 * kPx, 400 * kPx, panel.form.Width(), panel.form.Height());
    panel.desktop.clear();
    panel.display.app().screenChanged(forms::ScreenObject(640 * kPx, 480 * kPx));
    EXPECT_EQ(panel.form.Left(), 600 * kPx);
    EXPECT_EQ(panel.form.Top(), 400 * kPx);
    EXPECT_EQ(panel.form.Picture1.Left(), 0);
    EXPECT_EQ(panel.form.Picture1.Top(), 0);
    EXPECT_TRUE(panel.desktop.calls().empty());
}

// After a release the panel is no lock: a later change leaves it alone.
TEST(ScreenChange, AfterAnUnlockMovesNothing) {
    Panel panel(1024 * kPx, 768 * kPx);
    panel.form.Move(600 * kPx, 400 * kPx, panel.form.Width(), panel.form.Height());
    panel.lockWith("pw");
    panel.typeAndPressEnter("pw");
    panel.desktop.clear();
    panel.display.app().screenChanged(forms::ScreenObject(640 * kPx, 480 * kPx));
    EXPECT_EQ(panel.form.Left(), 600 * kPx);
    EXPECT_TRUE(panel.desktop.calls().empty());
}

}  // namespace
}  // namespace kestavo::testing
