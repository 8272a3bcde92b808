/*
 * Checks the conversion of twips to whole pixels at 15 twips a pixel, for single values from a
 * table and for an edge given as a position plus a size.
 */
#include <gtest/gtest.h>

#include "core/twips.h"
#include "tests/test_names.h"

namespace kestavo {
namespace {

struct Conversion {
    const char* name;
    float twips;
    std::int32_t pixels;
    friend void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }
};

class TwipsToPixels : public ::testing::TestWithParam<Conversion> {};

TEST_P(TwipsToPixels, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(twipsToPixels(GetParam().twips), GetParam().pixels) << GetParam().twips;
}

// The halves are exact in a float, so they are true ties: 337.5 / 15 is 22.5 and goes down to 22,
// 352.5 / 15 is 23.5 and goes up to 24. Rounding halves away from zero would fail the first, and
// -37.5 too.
INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixels,
                         ::testing::Values(Conversion{"zero", 0, 0}, Conversion{"one pixel", 15, 1},
                                           Conversion{"half a pixel to even 0", 7.5f, 0},
                                           Conversion{"1.5 pixels to even 2", 22.5f, 2},
                                           Conversion{"22.5 pixels to even 22", 337.5f, 22},
                                           Conversion{"23.5 pixels to even 24", 352.5f, 24},
                                           Conversion{"266.67 pixels to 267", 4000, 267},
                                           Conversion{"127.67 pixels to 128", 1915, 128},
                                           Conversion{"minus 1.5 pixels to even minus 2", -22.5f, -2},
                                           Conversion{"minus 2.5 pixels to even minus 2", -37.5f, -2},
                                           Conversion{"just over half a pixel to 1", 7.6f, 1}),
                         testing::caseName<Conversion>);

TEST(EdgeToPixels, SumsTheTwipsBeforeDividingOnce) {
    // 4000 + 225: 281.67 px, but 266.67 and 15 rounded apart would give 282.
    EXPECT_EQ(edgeToPixels(4000, 225), 282);
    // Rounded apart, 7.5 would give 0 and 15 would give 1, a sum of 1.
    EXPECT_EQ(edgeToPixels(7.5f, 15), 2);  // 22.5 twips: 1.5 rounds to 2
    EXPECT_EQ(edgeToPixels(0, 1915), 128);
    EXPECT_EQ(edgeToPixels(240, 1915), 144);
}

}  // namespace
}  // namespace kestavo
