#include <gtest/gtest.h>

#include <ostream>

#include "platform/win32/timer_arming.h"

namespace kestavo::win32 {

inline void PrintTo(TimerArming::Action action, std::ostream* out) {
    const char* names[] = {"Keep", "Set", "Kill"};
    *out << names[static_cast<int>(action)];
}

namespace {

using Action = TimerArming::Action;

TEST(TimerArming, SetsTheTimerForTheDeadlineAtTheShortestPeriodOrLater) {
    TimerArming arming;
    TimerArming::Step step = arming.next(1000 + 250, 1000);
    EXPECT_EQ(step.action, Action::Set);
    EXPECT_EQ(step.waitMs, 250);
    TimerArming soon;
    EXPECT_EQ(soon.next(1001, 1000).waitMs, TimerArming::kShortestWaitMs);
    TimerArming overdue;
    EXPECT_EQ(overdue.next(900, 1000).waitMs, TimerArming::kShortestWaitMs);
}

TEST(TimerArming, LeavesARunningCountdownAloneWhileItIsEarlyEnough) {
    TimerArming arming;
    ASSERT_EQ(arming.next(1010, 1000).action, Action::Set);
    // Mouse moves every few milliseconds: the same deadline, or a later one.
    for (std::int64_t now = 1001; now < 1010; now += 3) {
        EXPECT_EQ(arming.next(1010, now).action, Action::Keep) << now;
        EXPECT_EQ(arming.next(1500, now).action, Action::Keep) << now;
    }
    EXPECT_EQ(arming.next(1005, 1002).action, Action::Keep) << "set again, it would fire later";
    TimerArming late;
    ASSERT_EQ(late.next(1500, 1000).action, Action::Set);
    TimerArming::Step earlier = late.next(1100, 1010);
    EXPECT_EQ(earlier.action, Action::Set) << "a nearer deadline comes first";
    EXPECT_EQ(earlier.waitMs, 90);
}

// A deadline that falls due before the shortest period: the countdown that
// runs is the soonest there can be, and messages every few milliseconds
// must not restart it, or the timer would never fire.
TEST(TimerArming, NeverPostponesADeadlineNearerThanTheShortestPeriod) {
    TimerArming arming;
    ASSERT_EQ(arming.next(1001, 1000).waitMs, TimerArming::kShortestWaitMs);
    for (std::int64_t now = 1001; now < 1010; ++now) EXPECT_EQ(arming.next(1001, now).action, Action::Keep) << now;
}

TEST(TimerArming, SetsItAgainAfterItFired) {
    TimerArming arming;
    arming.next(1010, 1000);
    arming.fired();
    TimerArming::Step step = arming.next(1020, 1010);
    EXPECT_EQ(step.action, Action::Set);
    EXPECT_EQ(step.waitMs, 10);
}

TEST(TimerArming, KillsARepeatingTimerThatFiredWithNothingLeftToWaitFor) {
    TimerArming arming;
    arming.next(1010, 1000);
    arming.fired();
    EXPECT_EQ(arming.next(std::nullopt, 1010).action, Action::Kill);
}

TEST(TimerArming, KillsItOnceNothingWaits) {
    TimerArming arming;
    EXPECT_EQ(arming.next(std::nullopt, 1000).action, Action::Keep) << "never set";
    arming.next(1100, 1000);
    EXPECT_EQ(arming.next(std::nullopt, 1001).action, Action::Kill);
    EXPECT_EQ(arming.next(std::nullopt, 1002).action, Action::Keep);
    EXPECT_EQ(arming.next(1100, 1003).action, Action::Set);
}

}  // namespace
}  // namespace kestavo::win32
