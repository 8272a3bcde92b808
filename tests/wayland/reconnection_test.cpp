#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/reconnection.h"

namespace kestavo::wayland {
namespace {

// A compositor that closes the panel's connection unasked is connected
// to again every time, however soon and however often: a flood of motion
// that goes on drops a busy panel again and again, and giving up would end
// the lock. One that ends each connection for a protocol error soon after
// it is made is given up on after a few in a row, and a connection that
// worked starts that count afresh.
TEST(ReconnectPolicy, OnlyProtocolErrorsSoonAfterTheStartRunOut) {
    constexpr std::int64_t soon = ReconnectPolicy::kSettledMs - 1;
    constexpr std::int64_t later = ReconnectPolicy::kSettledMs;
    struct Loss {
        std::int64_t lifetime;  // of the connection lost
        bool protocolError;
    };
    struct Case {
        const char* name;
        std::vector<Loss> losses;  // of each connection, in turn
        std::vector<bool> madeAgain;
    };
    const Case cases[] = {
        {"closed now and then", {{later, false}, {later, false}, {later, false}, {later, false}},
         {true, true, true, true}},
        {"closed at once, again and again",
         {{soon, false}, {soon, false}, {soon, false}, {soon, false}, {soon, false}, {soon, false}},
         {true, true, true, true, true, true}},
        {"protocol errors now and then", {{later, true}, {later, true}, {later, true}, {later, true}, {later, true}},
         {true, true, true, true, true}},
        {"protocol errors at once, again and again", {{soon, true}, {soon, true}, {soon, true}, {soon, true}},
         {true, true, true, false}},
        {"a connection that worked in between",
         {{soon, true}, {soon, true}, {soon, true}, {later, true}, {soon, true}, {soon, true}, {soon, true}},
         {true, true, true, true, true, true, false}},
        {"worked once, then protocol errors at once", {{later, true}, {soon, true}, {soon, true}, {soon, true}},
         {true, true, true, false}},
        {"closings between protocol errors count none",
         {{soon, true}, {soon, false}, {soon, true}, {soon, false}, {soon, true}, {soon, true}},
         {true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReconnectPolicy policy;
        std::int64_t now = 1000;
        std::vector<bool> madeAgain;
        for (Loss loss : c.losses) {
            policy.connected(now);
            now += loss.lifetime;
            bool again = policy.lost(now, loss.protocolError);
            madeAgain.push_back(again);
            if (!again) break;
        }
        EXPECT_EQ(madeAgain, c.madeAgain);
    }
}

}  // namespace
}  // namespace kestavo::wayland
