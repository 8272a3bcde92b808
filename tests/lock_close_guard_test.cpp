#include <gtest/gtest.h>

#include "tests/panel_fixture.h"

namespace kestavo::testing {
namespace {

class CloseGuard : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(CloseGuard, RefusesEveryCloseWhileLockedAndHonoursItUnlocked) {
    Panel panel;
    panel.lockWith("pw");
    panel.display.requestClose(GetParam());
    EXPECT_FALSE(panel.display.ended());
    EXPECT_TRUE(panel.locked());
    EXPECT_TRUE(panel.form.Timer1.Enabled());

    panel.typeAndPressEnter("pw");
    panel.display.requestClose(GetParam());
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, CloseGuard,
                         ::testing::Values(forms::vbFormControlMenu, forms::vbFormCode, forms::vbAppWindows,
                                           forms::vbAppTaskManager));

TEST(FailClosed, AnErrorInAHandlerWhileLockedLeavesTheLockInForce) {
    Panel panel;
    panel.lockWith("pw");
    panel.form.Timer1.onTimer = [] { throw std::runtime_error("backend fault"); };
    panel.display.advance(50);
    EXPECT_FALSE(panel.display.ended());
    EXPECT_TRUE(panel.locked());
}

TEST(FailClosed, AnErrorWhileUnlockedEndsTheProgramWithAFailureStatus) {
    Panel panel;
    panel.form.Command1.onClick = [] { throw std::runtime_error("fault"); };
    panel.display.pressKey(forms::vbKeyReturn);
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 1);
}

}  // namespace
}  // namespace kestavo::testing
