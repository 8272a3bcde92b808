#include <gtest/gtest.h>

#include <climits>

#include "platform/x11/monitor_bounds.h"
#include "tests/printers.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using forms::PixelRect;

struct MonitorCase {
    const char* name;
    PixelRect monitor;
    std::optional<PixelRect> used;
};

// A root window of 1024 x 768 and the monitors any client may set on it.
const MonitorCase kCases[] = {
    {"whole_root", {0, 0, 1024, 768}, PixelRect{0, 0, 1024, 768}},
    {"right_half", {512, 0, 512, 768}, PixelRect{512, 0, 512, 768}},
    {"tiny", {0, 0, 10, 10}, PixelRect{0, 0, 10, 10}},
    {"huge", {0, 0, 65535, 65535}, PixelRect{0, 0, 1024, 768}},
    {"past_the_right_edge", {900, 100, 400, 400}, PixelRect{900, 100, 124, 400}},
    {"above_and_left", {-100, -50, 300, 200}, PixelRect{0, 0, 200, 150}},
    {"outside_to_the_right", {1024, 0, 640, 480}, std::nullopt},
    {"outside_below", {0, 2000, 640, 480}, std::nullopt},
    {"outside_to_the_left", {-640, 0, 640, 480}, std::nullopt},
    {"empty", {100, 100, 0, 0}, std::nullopt},
    {"negative_size", {100, 100, -5, 20}, std::nullopt},
    {"at_the_limits", {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, std::nullopt},
    {"from_the_lowest_corner", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::nullopt},
};

class MonitorOnRoot : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorOnRoot, IsTheMonitorCutToTheRootOrNothing) {
    const MonitorCase& c = GetParam();
    EXPECT_EQ(x11::monitorOnRoot(c.monitor, 1024, 768), c.used);
}

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorOnRoot, ::testing::ValuesIn(kCases),
                         caseName<MonitorCase>);

}  // namespace
}  // namespace kestavo::testing
