/*
 * Checks that a locked panel refuses to close for four different unload reasons and that the same
 * request ends the unlocked program with status 0. The FailClosed tests swap an event handler for
 * one that throws: while locked the lock must survive the error, while unlocked the program ends
 * with status 1.
 */
#include <gtest/gtest.h>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

struct CloseReason {
    const char* name;
    std::int16_t reason;
    friend void PrintTo(const CloseReason& c, std::ostream* os) { *os << c.name; }
};

class CloseGuard : public ::testing::TestWithParam<CloseReason> {};

// One panel gets the same request twice, so the lock is the only difference between refusal and
// exit. Timer1 must still be enabled after the refusal, or the enforcement would have stopped
// behind a lock that looks intact.
TEST_P(CloseGuard, RefusesEveryCloseWhileLockedAndHonoursItUnlocked) {
    Panel panel;
    panel.lockWith("pw");
    panel.display.requestClose(GetParam().reason);
    EXPECT_FALSE(panel.display.ended());
    EXPECT_TRUE(panel.locked());
    EXPECT_TRUE(panel.form.Timer1.Enabled());

    panel.typeAndPressEnter("pw");
    panel.display.requestClose(GetParam().reason);
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, CloseGuard,
                         ::testing::Values(CloseReason{"the window's own close", forms::vbFormControlMenu},
                                           CloseReason{"the program's own unload", forms::vbFormCode},
                                           CloseReason{"the session ending", forms::vbAppWindows},
                                           CloseReason{"another program ending it", forms::vbAppTaskManager}),
                         caseName<CloseReason>);

TEST(FailClosed, AnErrorInAHandlerWhileLockedLeavesTheLockInForce) {
    Panel panel;
    panel.lockWith("pw");
    panel.form.Timer1.onTimer = [] { throw std::runtime_error("backend fault"); };
    // Leaves room for five 10 ms ticks, so a handler that throws repeatedly is covered too.
    panel.display.advance(50);
    EXPECT_FALSE(panel.display.ended());
    EXPECT_TRUE(panel.locked());
}

TEST(FailClosed, AnErrorWhileUnlockedEndsTheProgramWithAFailureStatus) {
    Panel panel;
    panel.form.Command1.onClick = [] { throw std::runtime_error("fault"); };
    // Enter clicks Command1, which runs the throwing handler.
    panel.display.pressKey(forms::vbKeyReturn);
    EXPECT_TRUE(panel.display.ended());
    EXPECT_EQ(panel.display.app().exitStatus(), 1);
}

}  // namespace
}  // namespace kestavo::testing
