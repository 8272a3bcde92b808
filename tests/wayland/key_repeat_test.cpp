#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/key_repeat.h"

namespace kestavo::wayland {
namespace {

struct Repeat : ::testing::Test {
    KeyRepeat repeat;
    std::vector<std::uint32_t> emitted;
    KeyRepeat::Emit emit = [this](std::uint32_t code) { emitted.push_back(code); };

    void runUntil(std::int64_t end) {
        while (std::optional<std::int64_t> due = repeat.deadline()) {
            if (*due > end) break;
            repeat.serve(*due, emit);
        }
    }
};

TEST_F(Repeat, AHeldKeyRepeatsAfterTheDelayAtTheRate) {
    repeat.setRate(25, 600);
    repeat.press(36, true, 0, emit);
    runUntil(700);
    EXPECT_EQ(emitted, (std::vector<std::uint32_t>{36, 36, 36, 36}));  // 0, 600, 640, 680
    repeat.release(36);
    EXPECT_FALSE(repeat.deadline());
}

TEST_F(Repeat, KeysThatDoNotRepeatAndAZeroRateNeverDo) {
    repeat.press(50, false, 0, emit);
    EXPECT_FALSE(repeat.deadline());
    repeat.setRate(0, 600);
    repeat.press(36, true, 0, emit);
    EXPECT_FALSE(repeat.deadline());
    EXPECT_EQ(emitted, (std::vector<std::uint32_t>{50, 36}));
}

// F1 opens a modal box whose loop sees F1's release: once the box is
// gone, F1 must not repeat, and another key's release stops nothing.
TEST_F(Repeat, AReleaseSeenWhileThePressIsHandledStopsTheRepeat) {
    repeat.press(67, true, 0, [&](std::uint32_t) { repeat.release(67); });
    EXPECT_FALSE(repeat.deadline());
    repeat.press(67, true, 0, [&](std::uint32_t) { repeat.release(36); });
    EXPECT_TRUE(repeat.deadline());
}

// A new keymap or a focus that goes ends the repeat: the same key code may
// name another key in the next keymap.
TEST_F(Repeat, CancelStopsTheRepeatEvenDuringThePress) {
    repeat.press(9, true, 0, [&](std::uint32_t) { repeat.cancel(); });
    EXPECT_FALSE(repeat.deadline());
}

}  // namespace
}  // namespace kestavo::wayland
