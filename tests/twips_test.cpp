#include <gtest/gtest.h>

#include "core/twips.h"

namespace kestavo {
namespace {

struct Conversion {
    float twips;
    std::int32_t pixels;
};

class TwipsToPixels : public ::testing::TestWithParam<Conversion> {};

TEST_P(TwipsToPixels, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(twipsToPixels(GetParam().twips), GetParam().pixels) << GetParam().twips;
}

INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixels,
                         ::testing::Values(Conversion{0, 0}, Conversion{15, 1}, Conversion{7.5f, 0},
                                           Conversion{22.5f, 2}, Conversion{337.5f, 22}, Conversion{352.5f, 24},
                                           Conversion{4000, 267}, Conversion{1915, 128}, Conversion{-22.5f, -2},
                                           Conversion{-37.5f, -2}, Conversion{7.6f, 1}));

TEST(EdgeToPixels, SumsTheTwipsBeforeDividingOnce) {
    // 4000 + 225: 281.67 px, but 266.67 and 15 rounded apart would give 282.
    EXPECT_EQ(edgeToPixels(4000, 225), 282);
    EXPECT_EQ(edgeToPixels(7.5f, 15), 2);  // 22.5 twips: 1.5 rounds to 2
    EXPECT_EQ(edgeToPixels(0, 1915), 128);
    EXPECT_EQ(edgeToPixels(240, 1915), 144);
}

}  // namespace
}  // namespace kestavo
