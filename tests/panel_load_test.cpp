/*
 * Checks what loading leaves behind: the window's size and place, the first focus, and scan lines
 * that are drawn a single time.
 */
#include <gtest/gtest.h>

#include "tests/panel_fixture.h"

namespace kestavo::testing {
namespace {

TEST(PanelLoad, SizesTheWindowToThePanelAndCentresIt) {
    Panel panel;
    EXPECT_EQ(panel.form.Width(), 4275);
    EXPECT_EQ(panel.form.Height(), 2295);
    // Centred at 817.5, 463.5 pixels; the system places it on whole pixels,
    // halves to even.
    EXPECT_EQ(panel.form.Left(), 818 * 15);
    // (1080 - 153) / 2 = 463.5, and its even neighbour is 464.
    EXPECT_EQ(panel.form.Top(), 464 * 15);
    forms::PixelRect onScreen = panel.form.screenPixelRect();
    EXPECT_EQ(onScreen.width, 285);
    EXPECT_EQ(onScreen.height, 153);
    EXPECT_EQ(panel.form.focused(), &panel.form.Text1);
}

TEST(PanelLoad, DrawsTheScanLinesOnceEvery45TwipsDownToTheLastRow) {
    Panel panel;
    const auto& lines = panel.form.Picture1.persistentImage();
    // 2295 / 45 = 51 steps, and the line at 0 makes 52; the last one stands at 2295, the panel's
    // full height.
    ASSERT_EQ(lines.size(), 52u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float y = 45.0f * static_cast<float>(i);
        EXPECT_EQ(lines[i].x1, 0);
        EXPECT_EQ(lines[i].x2, 4275);
        EXPECT_EQ(lines[i].y1, y);
        EXPECT_EQ(lines[i].y2, y);
        EXPECT_EQ(lines[i].color, 0x00676767u);
    }
    // Locking and unlocking takes the window to full screen and back, which must not add lines.
    panel.lockWith("pw");
    panel.typeAndPressEnter("pw");
    EXPECT_EQ(lines.size(), 52u) << "never drawn again";
}

}  // namespace
}  // namespace kestavo::testing
