/*
 * Checks the order and arguments of the desktop calls that loading, locking, ticking and unlocking
 * produce, and where the window and panel stand in each state. Panel's desktop records the calls,
 * and the expect helpers compare one recorded call each; tests clear the record first so that
 * indexes count from the step under test. Two tables cover the rounding from twips, 15 to a pixel,
 * to the rectangle that holds the cursor. The remaining tests cover relocking, button and keyboard
 * operation, and screen size changes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using Kind = DesktopCall::Kind;
constexpr std::intptr_t kHandle = headless::HeadlessHost::kWindowHandle;

// Flags 3 tell SetWindowPos to keep the window's position and size, so the zeros do not move or
// shrink it; only its place in the stacking order changes.
void expectTopmost(const DesktopCall& call) {
    EXPECT_EQ(call.kind, Kind::SetWindowPos) << call.describe();
    EXPECT_EQ(call.hWnd, kHandle);
    EXPECT_EQ(call.insertAfter, -1);
    EXPECT_EQ(call.x, 0);
    EXPECT_EQ(call.y, 0);
    EXPECT_EQ(call.cx, 0);
    EXPECT_EQ(call.cy, 0);
    EXPECT_EQ(call.flags, 3u);
}

// The rectangle is compared only after the call is known to carry one. A failed ASSERT leaves this
// helper but not the calling test, which goes on to its next line.
void expectClip(const DesktopCall& call, ClipRect rect) {
    ASSERT_EQ(call.kind, Kind::ClipCursor) << call.describe();
    ASSERT_TRUE(call.rectGiven) << "the cursor is never set free with a null rectangle";
    EXPECT_EQ(call.rect, rect) << call.describe();
}

// The lock passes -1 and the unlock 0. The cast to a signed type lets the expected value be
// written as -1.
void expectScreenSaver(const DesktopCall& call, std::int32_t uiParam) {
    ASSERT_EQ(call.kind, Kind::SystemParametersInfoA) << call.describe();
    EXPECT_EQ(call.action, 97u);
    EXPECT_EQ(static_cast<std::int32_t>(call.uiParam), uiParam);
    EXPECT_TRUE(call.pvParamGiven);
    EXPECT_EQ(call.pvParamValue, 0) << "pvParam points at a zeroed int32";
    EXPECT_EQ(call.winIni, 0u);
}

// Constructing the fixture already loads and shows the form, and that must leave exactly one
// desktop call.
TEST(LockSequence, LoadMakesTheWindowTopmostBeforeItIsShown) {
    Panel panel;
    ASSERT_EQ(panel.desktop.calls().size(), 1u);
    expectTopmost(panel.desktop.calls()[0]);
    EXPECT_TRUE(panel.display.host().shown());
}

TEST(LockSequence, DesktopCallsOfALockItsTicksAndAnUnlockInOrder) {
    Panel panel;
    // 1920 x 1080 screen: the 285 x 153 panel is centred at 817.5, 463.5
    // pixels and placed on whole pixels, halves to even.
    const ClipRect panelRect{818, 464, 1103, 617};
    // Drops the call made by the load, so that calls[0] is the first one of the lock.
    panel.desktop.clear();
    panel.lockWith("secret");
    // This is a reference, so after every clear() below the same name shows just the calls
    // recorded since. A copy would keep the three calls of the lock.
    const auto& calls = panel.desktop.calls();
    ASSERT_EQ(calls.size(), 3u);
    expectTopmost(calls[0]);
    expectClip(calls[1], panelRect);
    expectScreenSaver(calls[2], -1);

    panel.desktop.clear();
    panel.display.advance(30);  // a 1 ms timer ticks every 10 ms
    ASSERT_EQ(calls.size(), 6u);
    // A tick makes two calls, the confinement first and the topmost call second. The third tick is
    // therefore calls[4] and calls[5], at 30 ms; the times count from 0 because the clock has not
    // advanced before.
    for (std::size_t tick = 0; tick < 3; ++tick) {
        expectClip(calls[2 * tick], panelRect);
        expectTopmost(calls[2 * tick + 1]);
        EXPECT_EQ(calls[2 * tick].atMs, static_cast<std::int64_t>(10 * (tick + 1)));
    }

    panel.desktop.clear();
    panel.typeAndPressEnter("secret");
    ASSERT_FALSE(panel.locked());
    ASSERT_EQ(calls.size(), 2u);
    // The release confines the cursor to the whole screen instead of passing a null rectangle.
    expectClip(calls[0], {0, 0, 1920, 1080});
    expectScreenSaver(calls[1], 0);

    // A timer left running would add a hundred ticks in this time.
    panel.display.advance(1000);
    EXPECT_EQ(calls.size(), 2u) << "no enforcement tick follows an unlock";
}

TEST(LockSequence, LockedWindowCoversTheScreenWithThePanelInPlace) {
    Panel panel;
    // Read before the lock, because the window then moves to 0, 0 and the old screen position
    // passes to Picture1 inside it. The unlock reverses this exchange.
    const float left = panel.form.Left();
    const float top = panel.form.Top();
    panel.lockWith("pw");

    EXPECT_EQ(panel.form.Left(), 0);
    EXPECT_EQ(panel.form.Top(), 0);
    EXPECT_EQ(panel.form.Width(), 1920 * 15.0f);
    EXPECT_EQ(panel.form.Height(), 1080 * 15.0f);
    EXPECT_EQ(panel.form.Picture1.Left(), left);
    EXPECT_EQ(panel.form.Picture1.Top(), top);
    EXPECT_EQ(panel.form.Text1.Text(), "");
    EXPECT_EQ(panel.form.Command1.Caption(), "解锁");
    EXPECT_EQ(panel.form.Label2.Caption(), "Kestavo - 加锁状态");
    EXPECT_EQ(panel.form.Label2.Left(), 1165);
    EXPECT_TRUE(panel.form.Timer1.Enabled());
    EXPECT_TRUE(panel.desktop.screenSaverRunning());

    panel.typeAndPressEnter("pw");
    EXPECT_EQ(panel.form.Left(), left);
    EXPECT_EQ(panel.form.Top(), top);
    // 285 by 153 pixels at 15 twips each.
    EXPECT_EQ(panel.form.Width(), 4275);
    EXPECT_EQ(panel.form.Height(), 2295);
    EXPECT_EQ(panel.form.Picture1.Left(), 0);
    EXPECT_EQ(panel.form.Picture1.Top(), 0);
    EXPECT_EQ(panel.form.Command1.Caption(), "加锁");
    EXPECT_EQ(panel.form.Label2.Caption(), "Kestavo");
    EXPECT_EQ(panel.form.Label2.Left(), 1665);
    EXPECT_EQ(panel.form.Label2.ForeColor(), 0x0000FFFFu);
    EXPECT_FALSE(panel.form.Timer1.Enabled());
    EXPECT_FALSE(panel.desktop.screenSaverRunning());
    ASSERT_NE(panel.desktop.currentClip(), nullptr);
    EXPECT_EQ(*panel.desktop.currentClip(), (ClipRect{0, 0, 1920, 1080}));
}

// The rectangles are in pixels, and right and bottom are left and top plus the panel's 285 by 153:
// from 22, 24 they reach 307, 177.
struct ClipCase {
    const char* name;
    float left, top;                  // the window's place before the lock, twips
    float screenWidth, screenHeight;  // twips
    ClipRect locked;
    ClipRect released;
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

class ClipRectTable : public ::testing::TestWithParam<ClipCase> {};

// clipRect holds the rectangle of the current state, the panel's while locked and the screen's
// after the unlock, so one field serves both checks.
TEST_P(ClipRectTable, PanelAndScreenRectanglesRoundHalvesToEven) {
    const ClipCase& c = GetParam();
    Panel panel(c.screenWidth, c.screenHeight);
    panel.form.Move(c.left, c.top, panel.form.Width(), panel.form.Height());
    panel.lockWith("x");
    EXPECT_EQ(panel.form.lockState().clipRect, c.locked);
    panel.typeAndPressEnter("x");
    EXPECT_EQ(panel.form.lockState().clipRect, c.released);
}

// Twips are divided by 15 and then rounded: 7.4 is 0.493 pixels and gives 0, 7.6 is 0.507 and
// gives 1. Negative places go through unchanged in kind, -1500 to -100, with the right edge at
// 185.
INSTANTIATE_TEST_SUITE_P(
    Twips, ClipRectTable,
    ::testing::Values(
        // The window is placed on whole pixels, 22.5 to 22 and 23.5 to 24, and
        // the rectangle is the window's.
        ClipCase{"left 22.5 top 23.5 pixels", 337.5f, 352.5f, 28800, 16200, {22, 24, 307, 177}, {0, 0, 1920, 1080}},
        ClipCase{"left 23.5 top 22.5 pixels", 352.5f, 337.5f, 28800, 16200, {24, 22, 309, 175}, {0, 0, 1920, 1080}},
        ClipCase{"at the origin", 0, 0, 28800, 16200, {0, 0, 285, 153}, {0, 0, 1920, 1080}},
        ClipCase{"just under and over half a pixel", 7.4f, 7.6f, 28800, 16200, {0, 1, 285, 154}, {0, 0, 1920, 1080}},
        // A screen that is no whole number of pixels: 1919.5 and 1080.5 round to even.
        ClipCase{"screen of 1919.5 by 1080.5 pixels", 0, 0, 28792.5f, 16207.5f, {0, 0, 285, 153}, {0, 0, 1920, 1080}},
        ClipCase{"screen of 1280.5 by 800.5 pixels", 0, 0, 19207.5f, 12007.5f, {0, 0, 285, 153}, {0, 0, 1280, 800}},
        // Partly off the screen after a drag: nothing bounds it.
        ClipCase{"partly off the screen", -1500, -750, 28800, 16200, {-100, -50, 185, 103}, {0, 0, 1920, 1080}}),
    caseName<ClipCase>);

// The window stands on whole pixels wherever it is placed, so the lock
// confines the cursor to exactly the pixels the panel covers.
struct PlacedCase {
    const char* name;
    int screenWidth, screenHeight;  // pixels
    int dragBy;                     // pixels leftwards on the title strip, before the lock
    ClipRect window;
    friend void PrintTo(const PlacedCase& c, std::ostream* os) { *os << c.name; }
};

class ConfinementOfAPlacedWindow : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(ConfinementOfAPlacedWindow, IsTheWindowsPixelRectangle) {
    const PlacedCase& c = GetParam();
    Panel panel(static_cast<float>(c.screenWidth) * 15, static_cast<float>(c.screenHeight) * 15);
    if (c.dragBy != 0) {
        // In steps of 10 pixels, each of which the window follows.
        panel.display.moveTo(3000, 300);
        // The press fixes the anchor at 3000, 300, which the moves below are measured from.
        panel.display.press(forms::vbLeftButton);
        // moveTo() takes window coordinates, so the same point is a new 150 twip step once the
        // window has followed. For 470 pixels that is 47 steps, from x 370 to -100. The division
        // drops a remainder, so dragBy has to be a multiple of 10.
        for (int step = 0; step < c.dragBy / 10; ++step) panel.display.moveTo(3000 - 150, 300);
        panel.display.release(forms::vbLeftButton);
    }
    // Read before the lock, which spreads the window over the whole screen.
    forms::PixelRect placed = panel.form.screenPixelRect();
    EXPECT_EQ((ClipRect{placed.x, placed.y, placed.right(), placed.bottom()}), c.window);
    EXPECT_EQ(panel.form.Left(), static_cast<float>(placed.x) * 15) << "Left reads back whole pixels";
    EXPECT_EQ(panel.form.Top(), static_cast<float>(placed.y) * 15);
    panel.lockWith("pw");
    EXPECT_EQ(panel.form.lockState().clipRect, c.window);
}

INSTANTIATE_TEST_SUITE_P(
    Placed, ConfinementOfAPlacedWindow,
    ::testing::Values(
        // Centring leaves half pixels, 369.5 by 307.5 and 817.5 by 463.5: halves to even.
        PlacedCase{"centred on 1024 by 768", 1024, 768, 0, {370, 308, 655, 461}},
        PlacedCase{"centred on 1920 by 1080", 1920, 1080, 0, {818, 464, 1103, 617}},
        PlacedCase{"dragged to x minus 100", 1024, 768, 470, {-100, 308, 185, 461}}),
    caseName<PlacedCase>);

// The first password opens the first lock and must fail on the second, which shows that nothing of
// it is kept.
TEST(LockSequence, SecondLockReplacesThePassword) {
    Panel panel;
    panel.lockWith("first");
    panel.typeAndPressEnter("first");
    panel.lockWith("second");
    panel.typeAndPressEnter("first");
    EXPECT_TRUE(panel.locked());
    panel.form.Text1.Text("");
    panel.typeAndPressEnter("second");
    EXPECT_FALSE(panel.locked());
}

// A click needs both the press and the release on the button. Leaving it while pressed must also
// clear the pressed state, and the full click at the end shows that the point used really lies on
// Command1.
TEST(LockSequence, TheButtonPressedAndReleasedElsewhereDoesNotLock) {
    Panel panel;
    panel.display.type("pw");
    panel.display.moveTo(1500, 1500);  // on Command1
    panel.display.press(forms::vbLeftButton);
    EXPECT_TRUE(panel.form.Command1.pressed());
    panel.display.moveTo(3900, 1900);  // the bare body
    panel.display.release(forms::vbLeftButton);
    EXPECT_FALSE(panel.locked());
    EXPECT_FALSE(panel.form.Command1.pressed());
    panel.display.clickAt(1500, 1500);
    EXPECT_TRUE(panel.locked()) << "a click on the button locks";
}

TEST(LockSequence, CommandCaptionAloneChoosesTheMode) {
    Panel panel;
    // Enter clicks Command1 whichever control has the focus.
    panel.display.pressKey(forms::vbKeyTab);
    // The second Tab is followed by a check that Text1 has lost the focus, so the Enter below
    // reaches Command1 from another control. The same key then first locks and next unlocks.
    panel.display.pressKey(forms::vbKeyTab);
    EXPECT_NE(panel.form.focused(), &panel.form.Text1);
    panel.display.pressKey(forms::vbKeyReturn);
    EXPECT_TRUE(panel.locked()) << "an empty password locks too";
    panel.display.pressKey(forms::vbKeyReturn);
    EXPECT_FALSE(panel.locked()) << "and an empty text opens it";
}

// The primary screen changes size while locked: the window covers the new
// screen with the panel in place, and the release and the unlock use it.
TEST(LockSequence, AScreenChangeWhileLockedSpreadsTheLockOverTheNewScreen) {
    Panel panel(1024 * 15.0f, 768 * 15.0f);
    float left = panel.form.Left();
    float top = panel.form.Top();
    panel.lockWith("secret");
    panel.display.app().screenChanged(forms::ScreenObject(1280 * 15.0f, 1024 * 15.0f));
    EXPECT_EQ(panel.form.Width(), 1280 * 15.0f);
    EXPECT_EQ(panel.form.Height(), 1024 * 15.0f);
    EXPECT_EQ(panel.form.Picture1.Left(), left);
    // Without this, at(0) below would be a call from the lock instead of the unlock's release.
    panel.desktop.clear();
    panel.typeAndPressEnter("secret");
    ASSERT_FALSE(panel.locked());
    EXPECT_EQ(panel.form.Left(), left);
    EXPECT_EQ(panel.form.Top(), top);
    EXPECT_EQ(panel.form.Width(), 4275);
    // The release must use the new 1280 by 1024 screen; the size from the time of the lock would
    // keep the cursor out of the added area.
    expectClip(panel.desktop.calls().at(0), ClipRect{0, 0, 1280, 1024});
}

// The form's Screen takes the new size even though the window is not moved or resized.
TEST(LockSequence, AScreenChangeWhileUnlockedLeavesThePanelWhereItIs) {
    Panel panel(1024 * 15.0f, 768 * 15.0f);
    float left = panel.form.Left();
    panel.display.app().screenChanged(forms::ScreenObject(800 * 15.0f, 600 * 15.0f));
    EXPECT_EQ(panel.form.Left(), left);
    EXPECT_EQ(panel.form.Width(), 4275);
    EXPECT_EQ(panel.form.Screen.Width(), 800 * 15.0f);
}

}  // namespace
}  // namespace kestavo::testing
