/*
 * Checks which source pixel stretchSource picks for each destination pixel, and that
 * stretchPicture applies the same choice to columns and rows. The expected values follow floor((2d
 * + 1) * source / (2 * dest)), the source pixel beneath the centre of destination pixel d. Empty
 * boxes and inconsistent pictures are covered as well.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/forms/picture_stretch.h"
#include "tests/test_names.h"

namespace kestavo::forms {
namespace {

// The list must hold destSize entries, as the test compares it whole. PrintTo makes a failure show
// the case's name.
struct StretchCase {
    const char* name;
    int sourceSize;
    int destSize;
    std::vector<int> sources;  // the source pixel of each destination pixel
    friend void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }
};

class StretchRule : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchRule, EachDestinationPixelShowsTheSourcePixelUnderItsCentre) {
    const StretchCase& c = GetParam();
    std::vector<int> sources;
    for (int d = 0; d < c.destSize; ++d) sources.push_back(stretchSource(d, c.destSize, c.sourceSize));
    EXPECT_EQ(sources, c.sources);
}

// In "three into five", d = 1 gives 3 * 3 / 10 = 0 and d = 2 gives 5 * 3 / 10 = 1, both rounded
// down.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchRule,
    ::testing::Values(StretchCase{"natural size", 4, 4, {0, 1, 2, 3}},
                      StretchCase{"one pixel widened", 1, 5, {0, 0, 0, 0, 0}},
                      StretchCase{"three into five", 3, 5, {0, 0, 1, 2, 2}},
                      StretchCase{"two into five", 2, 5, {0, 0, 1, 1, 1}},
                      // Centres that fall exactly on a source pixel's left edge take that pixel.
                      StretchCase{"four halved", 4, 2, {1, 3}},
                      StretchCase{"two into one", 2, 1, {1}},
                      StretchCase{"five into three", 5, 3, {0, 2, 4}}),
    testing::caseName<StretchCase>);

TEST(StretchRule, ASqueezedSkinEdgeKeepsItsFirstAndLastRows) {
    // The right edge's 171 rows in its 123-pixel box, the left edge's 141 in 128.
    EXPECT_EQ(stretchSource(0, 123, 171), 0);
    // 245 * 171 / 246 is 170.3, so the last row survives the squeeze.
    EXPECT_EQ(stretchSource(122, 123, 171), 170);
    EXPECT_EQ(stretchSource(0, 128, 141), 0);
    EXPECT_EQ(stretchSource(127, 128, 141), 140);
}

TEST(StretchRule, LargeSizesDoNotOverflow) {
    // The product 199999 * 30000 is about 6 billion, more than 32 bits hold.
    EXPECT_EQ(stretchSource(99999, 100000, 30000), 29999);
    EXPECT_EQ(stretchSource(0, 0, 10), 0) << "an empty box maps nowhere past the picture";
}

TEST(StretchPicture, AppliesTheRuleOnBothAxes) {
    // Three columns, two rows, every pixel its own colour.
    Picture picture{3, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}};
    // Squeezed to one row, the centre falls on the second source row; the columns go 0, 0, 1, 2,
    // 2.
    Picture out = stretchPicture(picture, 5, 1);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{0xFF000004, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000006}));
    EXPECT_TRUE(stretchPicture(picture, 0, 4).empty());
    EXPECT_TRUE(stretchPicture(Picture{2, 2, {0xFF000000}}, 4, 4).empty()) << "too few pixels for its size";
}

}  // namespace
}  // namespace kestavo::forms
