/*
 * Checks how the status label blinks after a wrong password, by advancing the display's clock. The
 * Error timer ticks every 100 ms and raises blinkCount; the label shows while the count is even,
 * and the tenth tick ends the blink with the locked caption. BlinkPanel brings the Blink tests to
 * the start of such a run. The last test covers the separate 10 ms tick that confines the cursor
 * again.
 */
#include <gtest/gtest.h>

#include "tests/panel_fixture.h"

namespace kestavo::testing {
namespace {

// The wrong text stays in Text1, so a test that types again clears the box first.
struct BlinkPanel : Panel {
    BlinkPanel() {
        lockWith("right");
        typeAndPressEnter("wrong");
    }
    const forms::Label& status() const { return form.Label2; }
    std::int16_t count() const { return form.lockState().blinkCount; }
};

// The panel is still locked at this point, so Left must be back at 1165 from the 1665 that the
// error text uses.
void expectBlinkOver(const forms::Label& label) {
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.Caption(), "Kestavo - 加锁状态");
    EXPECT_EQ(label.ForeColor(), 0x0000FFFFu);
    EXPECT_EQ(label.Left(), 1165);
}

TEST(Blink, TenTicksVisibleExactlyWhenTheCountIsEven) {
    BlinkPanel panel;
    EXPECT_TRUE(panel.status().Visible());
    EXPECT_TRUE(panel.form.Error.Enabled());
    for (int tick = 1; tick <= 9; ++tick) {
        panel.display.advance(100);
        EXPECT_EQ(panel.count(), tick);
        EXPECT_EQ(panel.status().Visible(), tick % 2 == 0) << "tick " << tick;
        EXPECT_EQ(panel.status().Caption(), "密码错误!!");
        EXPECT_EQ(panel.status().ForeColor(), 0x000000FFu);
    }
    // The loop has used 900 ms, so this stops at 999. The last millisecond brings tick ten, which
    // sets the count to 0 rather than 10 and stops the timer.
    panel.display.advance(99);
    EXPECT_EQ(panel.count(), 9) << "the tenth tick is due at 1000 ms, not before";
    panel.display.advance(1);
    EXPECT_EQ(panel.count(), 0);
    EXPECT_FALSE(panel.form.Error.Enabled());
    expectBlinkOver(panel.status());
    EXPECT_TRUE(panel.locked());
}

// Three ticks before the second attempt and seven after it make ten. Had the count restarted, it
// would stand at 7 after the 700 ms and the timer would still be running.
TEST(Blink, ASecondWrongAttemptDoesNotLengthenIt) {
    BlinkPanel panel;
    panel.display.advance(300);  // three ticks: hidden
    ASSERT_FALSE(panel.status().Visible());
    panel.form.Text1.Text("");
    panel.typeAndPressEnter("again wrong");
    EXPECT_EQ(panel.count(), 3) << "the count is not reset";
    EXPECT_FALSE(panel.status().Visible()) << "stays hidden until the next tick shows it";
    EXPECT_EQ(panel.status().Caption(), "密码错误!!");
    panel.display.advance(700);
    expectBlinkOver(panel.status());
    EXPECT_FALSE(panel.form.Error.Enabled());
}

TEST(Blink, AWrongAttemptAfterABlinkStartsAFreshOne) {
    BlinkPanel panel;
    panel.display.advance(1000);
    panel.form.Text1.Text("");
    panel.typeAndPressEnter("wrong");
    panel.display.advance(900);
    EXPECT_EQ(panel.count(), 9);
    panel.display.advance(100);
    expectBlinkOver(panel.status());
}

// The unlock comes at count 3 with the label hidden, so it has to show the label as well as stop
// the timer.
TEST(Blink, ASuccessfulUnlockEndsARunningBlink) {
    BlinkPanel panel;
    panel.display.advance(300);
    panel.form.Text1.Text("");
    panel.typeAndPressEnter("right");
    ASSERT_FALSE(panel.locked());
    EXPECT_FALSE(panel.form.Error.Enabled());
    EXPECT_EQ(panel.count(), 0);
    EXPECT_TRUE(panel.status().Visible());
    EXPECT_EQ(panel.status().Caption(), "Kestavo");
    EXPECT_EQ(panel.status().ForeColor(), 0x0000FFFFu);
    EXPECT_EQ(panel.status().Left(), 1665);
    panel.display.advance(2000);
    EXPECT_EQ(panel.status().Caption(), "Kestavo") << "no late blink end puts the locked text on the open panel";
}

TEST(Enforcement, EveryTickReassertsTheConfinementAnotherProgramChanged) {
    Panel panel;
    panel.lockWith("pw");
    const ClipRect panelRect = panel.form.lockState().clipRect;
    panel.desktop.ClipCursor(nullptr);  // another program lifts the confinement
    panel.display.advance(10);
    ASSERT_NE(panel.desktop.currentClip(), nullptr);
    EXPECT_EQ(*panel.desktop.currentClip(), panelRect);
}

}  // namespace
}  // namespace kestavo::testing
