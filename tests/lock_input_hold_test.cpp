#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace kestavo::testing {
namespace {

// The lock begins only once the panel holds the input: when another
// program keeps it, nothing of the lock happens or shows, and the user is
// told why.
TEST(LockInputHold, HeldInputIsTheLocksFirstStep) {
    Panel panel;
    panel.desktop.clear();
    panel.lockWith("secret");
    EXPECT_EQ(panel.desktop.inputHolds(), 1);
    EXPECT_TRUE(panel.locked());
    EXPECT_TRUE(panel.display.host().messageBoxes().empty());

    panel.typeAndPressEnter("secret");
    EXPECT_FALSE(panel.locked());
    EXPECT_EQ(panel.desktop.inputHolds(), 1) << "only a lock takes the input first";
}

TEST(LockInputHold, InputKeptByAnotherProgramLeavesThePanelAsItWas) {
    Panel panel;
    const float left = panel.form.Left();
    const float width = panel.form.Width();
    panel.desktop.keepInputFromPanel("another program holds the keyboard");
    panel.desktop.clear();
    panel.lockWith("secret");

    EXPECT_FALSE(panel.locked());
    EXPECT_TRUE(panel.desktop.calls().empty()) << panel.desktop.calls().front().describe();
    EXPECT_FALSE(panel.desktop.screenSaverRunning());
    EXPECT_EQ(panel.form.Text1.Text(), "secret") << "the typed text stays in the box";
    EXPECT_EQ(panel.form.Command1.Caption(), "加锁");
    EXPECT_EQ(panel.form.Label2.Caption(), "Kestavo");
    EXPECT_EQ(panel.form.Left(), left);
    EXPECT_EQ(panel.form.Width(), width);
    EXPECT_FALSE(panel.form.Timer1.Enabled());
    ASSERT_EQ(panel.display.host().messageBoxes().size(), 1u);
    EXPECT_EQ(panel.display.host().messageBoxes()[0].prompt, "another program holds the keyboard");
    EXPECT_TRUE(panel.attempts.events().empty()) << "no lock was made, so none is recorded";

    // Once the other program lets go, the same text locks.
    panel.desktop.keepInputFromPanel("");
    panel.display.pressKey(forms::vbKeyReturn);
    EXPECT_TRUE(panel.locked());
    panel.typeAndPressEnter("secret");
    EXPECT_FALSE(panel.locked());
}

}  // namespace
}  // namespace kestavo::testing
