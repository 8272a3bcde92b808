#include <gtest/gtest.h>

#include "platform/x11/raise_budget.h"

namespace kestavo::testing {
namespace {

using x11::RaiseBudget;

// A rival that raises itself at 100 Hz or a thousand times a second never
// waits, for as long as it goes on.
TEST(RaiseBudget, ARivalRaisingOnAClockIsAlwaysAnsweredAtOnce) {
    for (std::int64_t period : {1, 10}) {
        RaiseBudget budget;
        for (std::int64_t t = 0; t < 10'000; t += period) ASSERT_TRUE(budget.take(t)) << "at " << t << " ms";
        EXPECT_FALSE(budget.fighting());
    }
}

// Two programs raising themselves whenever the other does: a burst is
// answered at once, then one raise every five milliseconds.
TEST(RaiseBudget, AFightIsAnsweredAtOnceForABurstThenSlowly) {
    RaiseBudget budget;
    int answered = 0;
    while (budget.take(1000)) ++answered;
    EXPECT_EQ(answered, RaiseBudget::kBurst);
    EXPECT_TRUE(budget.fighting());
    answered = 0;
    for (std::int64_t t = 1000; t <= 2000; ++t) answered += budget.take(t) ? 1 : 0;
    EXPECT_EQ(answered, 1000 / RaiseBudget::kFightRefillMs);
    EXPECT_EQ(budget.nextTokenMs(), 2005);
}

TEST(RaiseBudget, TheFightIsOverOnceTheBucketIsFullAgain) {
    RaiseBudget budget;
    while (budget.take(0)) {
    }
    ASSERT_TRUE(budget.fighting());
    ASSERT_TRUE(budget.take(RaiseBudget::kBurst * RaiseBudget::kFightRefillMs));
    EXPECT_FALSE(budget.fighting());
    for (std::int64_t t = 300; t < 400; ++t) ASSERT_TRUE(budget.take(t)) << "at " << t << " ms";
}

}  // namespace
}  // namespace kestavo::testing
