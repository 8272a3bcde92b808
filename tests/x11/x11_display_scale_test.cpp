#include <gtest/gtest.h>

#include "platform/x11/display_scale.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

struct ScaleCase {
    const char* name;
    const char* gdkScale;
    const char* resources;
    double scale;
};

const ScaleCase kCases[] = {
    {"nothing_set", nullptr, nullptr, 1},
    {"no_dpi_among_the_resources", nullptr, "Xcursor.size:\t24\n", 1},
    {"dpi_96", nullptr, "Xft.dpi:\t96\n", 1},
    {"dpi_120", nullptr, "Xft.antialias:\t1\nXft.dpi:\t120\n", 1.25},
    {"dpi_144", nullptr, "Xft.dpi:\t144\n", 1.5},
    {"dpi_192", nullptr, "Xft.dpi: 192\n", 2},
    {"dpi_between_steps", nullptr, "Xft.dpi:\t101\n", 126.0 / 120},
    {"dpi_below_96", nullptr, "Xft.dpi:\t72\n", 1},
    {"dpi_beyond_four", nullptr, "Xft.dpi:\t600\n", 4},
    {"dpi_not_a_number", nullptr, "Xft.dpi:\tbig\n", 1},
    {"gdk_scale_before_the_dpi", "2", "Xft.dpi:\t144\n", 2},
    {"gdk_scale_alone", "3", nullptr, 3},
    {"gdk_scale_fractional", "1.5", nullptr, 1.5},
    {"gdk_scale_empty", "", "Xft.dpi:\t144\n", 1.5},
    {"gdk_scale_not_a_number", "two", "Xft.dpi:\t192\n", 2},
    {"gdk_scale_zero", "0", nullptr, 1},
};

class DisplayScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DisplayScale, ComesFromGdkScaleElseXftDpi) {
    const ScaleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(x11::displayScale(c.gdkScale, c.resources), c.scale);
}

INSTANTIATE_TEST_SUITE_P(X11, DisplayScale, ::testing::ValuesIn(kCases), caseName<ScaleCase>);

}  // namespace
}  // namespace kestavo::testing
