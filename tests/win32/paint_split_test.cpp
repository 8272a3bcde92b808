#include <gtest/gtest.h>

#include "platform/win32/paint_split.h"
#include "tests/printers.h"
#include "tests/test_names.h"

namespace kestavo::win32 {
namespace {

using forms::PixelRect;

struct SplitCase {
    const char* name;
    PixelRect dirty;
    PixelRect drawn;
    PixelRect expectDrawn;
    // GoogleTest finds this by its name and prints the case's name when a test fails.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: one ending
// at x = 370 shares no pixel with one starting there.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.empty() || (inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
                             inner.bottom() <= outer.bottom());
}

class SplitPaint : public ::testing::TestWithParam<SplitCase> {};

// Every pixel of the repaint is painted once: drawn or filled, never both,
// never outside.
TEST_P(SplitPaint, CoversTheRepaintExactlyOnce) {
    const SplitCase& c = GetParam();
    PaintSplit split = splitPaint(c.dirty, c.drawn);
    EXPECT_EQ(split.drawn, c.expectDrawn);
    long area = split.drawn.empty() ? 0 : static_cast<long>(split.drawn.width) * split.drawn.height;
    for (std::size_t i = 0; i < split.plain.size(); ++i) {
        const PixelRect& plain = split.plain[i];
        EXPECT_TRUE(inside(plain, c.dirty)) << i;
        EXPECT_FALSE(overlap(plain, split.drawn)) << i;
        for (std::size_t j = i + 1; j < split.plain.size(); ++j) EXPECT_FALSE(overlap(plain, split.plain[j])) << i;
        if (!plain.empty()) area += static_cast<long>(plain.width) * plain.height;
    }
    // With all parts inside the repaint and none overlapping, equal areas prove that no pixel is
    // missed. In AcrossItsCorner the panel ends at 655 and 461, so 55 * 61 = 3355 pixels are drawn
    // and the plain parts must add up to 40000 - 3355 = 36645.
    EXPECT_EQ(area, static_cast<long>(c.dirty.width) * c.dirty.height);
}

constexpr PixelRect kScreen{0, 0, 1024, 768};
constexpr PixelRect kPanel{370, 308, 285, 153};
INSTANTIATE_TEST_SUITE_P(
    Repaints, SplitPaint,
    ::testing::Values(SplitCase{"TheLockedScreen", kScreen, kPanel, kPanel},
                      SplitCase{"ThePanelAlone", kPanel, kPanel, kPanel},
                      SplitCase{"APartOfThePanel", {400, 320, 20, 10}, kPanel, {400, 320, 20, 10}},
                      SplitCase{"AcrossThePanelsLeftEdge", {300, 350, 100, 20}, kPanel, {370, 350, 30, 20}},
                      SplitCase{"AcrossItsCorner", {600, 400, 200, 200}, kPanel, {600, 400, 55, 61}},
                      SplitCase{"BesideThePanel", {0, 0, 100, 100}, kPanel, {}},
                      SplitCase{"NothingDrawn", kScreen, {}, {}}),
    kestavo::testing::caseName<SplitCase>);

}  // namespace
}  // namespace kestavo::win32
