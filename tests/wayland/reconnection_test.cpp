#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/reconnection.h"

namespace kestavo::wayland {
namespace {

// A compositor that drops the panel now and then is connected to again
// every time; one that drops each connection soon after it is made is
// given up on after a few in a row, and a connection that worked starts
// the count afresh.
TEST(ReconnectPolicy, OnlyConnectionsLostSoonAfterTheStartRunOut) {
    constexpr std::int64_t soon = ReconnectPolicy::kSettledMs - 1;
    constexpr std::int64_t later = ReconnectPolicy::kSettledMs;
    struct Case {
        const char* name;
        std::vector<std::int64_t> lifetimes;  // of each connection, in turn
        std::vector<bool> madeAgain;
    };
    const Case cases[] = {
        {"dropped now and then", {later, later, later, later, later}, {true, true, true, true, true}},
        {"dropped at once, again and again", {soon, soon, soon, soon}, {true, true, true, false}},
        {"a connection that worked in between", {soon, soon, soon, later, soon, soon, soon},
         {true, true, true, true, true, true, false}},
        {"worked once, then dropped at once", {later, soon, soon, soon}, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReconnectPolicy policy;
        std::int64_t now = 1000;
        std::vector<bool> madeAgain;
        for (std::int64_t lifetime : c.lifetimes) {
            policy.connected(now);
            now += lifetime;
            bool again = policy.lost(now);
            madeAgain.push_back(again);
            if (!again) break;
        }
        EXPECT_EQ(madeAgain, c.madeAgain);
    }
}

}  // namespace
}  // namespace kestavo::wayland
