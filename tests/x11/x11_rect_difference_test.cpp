#include <gtest/gtest.h>

#include "platform/x11/rect_difference.h"
#include "tests/printers.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using forms::PixelRect;

struct DifferenceCase {
    const char* name;
    PixelRect a;
    PixelRect b;
    std::vector<PixelRect> outside;
};

// The panel moving about a window of 100 x 100.
const DifferenceCase kCases[] = {
    {"apart", {0, 0, 10, 10}, {20, 20, 5, 5}, {{0, 0, 10, 10}}},
    {"touching_edges", {0, 0, 10, 10}, {10, 0, 10, 10}, {{0, 0, 10, 10}}},
    {"same", {5, 5, 10, 10}, {5, 5, 10, 10}, {}},
    {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, {}},
    {"around_a_hole", {0, 0, 100, 100}, {40, 30, 20, 10}, {{0, 0, 100, 30}, {0, 40, 100, 60}, {0, 30, 40, 10},
                                                           {60, 30, 40, 10}}},
    {"moved_right", {0, 0, 50, 20}, {10, 0, 50, 20}, {{0, 0, 10, 20}}},
    {"moved_down_and_left", {20, 0, 30, 30}, {10, 10, 30, 30}, {{20, 0, 30, 10}, {40, 10, 10, 20}}},
    {"empty", {0, 0, 0, 0}, {0, 0, 10, 10}, {}},
    {"from_nothing", {0, 0, 10, 10}, {0, 0, 0, 0}, {{0, 0, 10, 10}}},
};

class Difference : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(Difference, CoversExactlyWhatLiesOutside) {
    const DifferenceCase& c = GetParam();
    std::vector<PixelRect> outside = x11::difference(c.a, c.b);
    EXPECT_EQ(outside, c.outside);
    // Every pixel of `a` is in `b` or in exactly one of the pieces.
    for (int y = c.a.y; y < c.a.bottom(); ++y) {
        for (int x = c.a.x; x < c.a.right(); ++x) {
            int pieces = 0;
            for (const PixelRect& r : outside) pieces += r.contains(x, y) ? 1 : 0;
            ASSERT_EQ(pieces + (c.b.contains(x, y) ? 1 : 0), 1) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rects, Difference, ::testing::ValuesIn(kCases), caseName<DifferenceCase>);

}  // namespace
}  // namespace kestavo::testing
