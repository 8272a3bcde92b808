/*
 * Paints with GdiPainter into a 16 x 16 bitmap in memory and checks fills, lines, clips, pictures
 * and text by the pixels they leave. The Canvas fixture gives each of its tests a fresh white
 * bitmap, which they read back through at() and countOf(). Single pixels show where an edge lies,
 * and an exact count shows that nothing of that colour landed elsewhere. The last test works
 * without the fixture and compares the text sizes from GdiTextMeasurer and GdiPainter, which share
 * one GdiFonts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/forms/picture_stretch.h"
#include "platform/win32/gdi_painter.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

constexpr int kSize = 16;
// Colours go in with red in the lowest byte but are read back with blue there: kRed, 0x0000FF
// here, is found in the bitmap as 0xFF0000.
constexpr forms::Color kRed = 0x000000FF;
constexpr forms::Color kBlue = 0x00FF0000;
constexpr forms::Color kWhite = 0x00FFFFFF;

// A top-down 32-bit DIB to paint on and read back; pixels are 0x00RRGGBB.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        BITMAPINFO info{};
        // The negative height puts row 0 at the top, which the index y * kSize + x in at() relies
        // on. At 32 bits a pixel the rows have no padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap_, nullptr);
        // This memory belongs to the bitmap and is gone once TearDown deletes it.
        pixels_ = static_cast<std::uint32_t*>(bits);
        dc_ = ::CreateCompatibleDC(nullptr);
        // The former bitmap is kept so that TearDown can select it again: GDI does not delete a
        // bitmap that is still selected into a DC.
        old_ = ::SelectObject(dc_, bitmap_);
        painter_ = std::make_unique<GdiPainter>(dc_, fonts_);
        painter_->fillRect({0, 0, kSize, kSize}, kWhite);
    }
    void TearDown() override {
        // The painter was made on dc_, so it ends while the DC still exists.
        painter_.reset();
        ::SelectObject(dc_, old_);
        ::DeleteDC(dc_);
        ::DeleteObject(bitmap_);
    }
    std::uint32_t at(int x, int y) {
        ::GdiFlush();
        // GDI may hold drawing calls back in a batch, hence the flush before the memory is read
        // directly. The mask drops the top byte, which carries no colour.
        return pixels_[y * kSize + x] & 0x00FFFFFF;
    }
    int countOf(std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += at(x, y) == rgb ? 1 : 0;
        return n;
    }

    GdiFonts fonts_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::unique_ptr<GdiPainter> painter_;
};

TEST_F(Canvas, FillsWithTheRuntimesColourOrder) {
    // Covers x 2 to 5 and y 3 to 7; the far edges, 2 + 4 = 6 and 3 + 5 = 8, stay white. That makes
    // 4 * 5 = 20 pixels.
    painter_->fillRect({2, 3, 4, 5}, kRed);
    EXPECT_EQ(at(2, 3), 0xFF0000u);
    EXPECT_EQ(at(5, 7), 0xFF0000u);
    EXPECT_EQ(at(6, 7), 0xFFFFFFu);
    EXPECT_EQ(at(5, 8), 0xFFFFFFu);
    EXPECT_EQ(countOf(0xFF0000), 20);
}

TEST_F(Canvas, LinesLeaveOutTheirEndPoint) {
    painter_->line(0, 4, 10, 4, kBlue);
    EXPECT_EQ(at(0, 4), 0x0000FFu);
    EXPECT_EQ(at(9, 4), 0x0000FFu);
    EXPECT_EQ(at(10, 4), 0xFFFFFFu);
    EXPECT_EQ(countOf(0x0000FF), 10);
}

TEST_F(Canvas, NestedClipsIntersectAndPopBack) {
    painter_->pushClip({0, 0, 8, 8});
    // This clip spans 4 to 11 both ways and the outer one 0 to 7, so 4 to 7 is left. After one pop
    // the outer clip alone gives 8 * 8 = 64 pixels.
    painter_->pushClip({4, 4, 8, 8});
    painter_->fillRect({0, 0, kSize, kSize}, kRed);
    EXPECT_EQ(countOf(0xFF0000), 16) << "only the 4 x 4 overlap";
    painter_->popClip();
    painter_->fillRect({0, 0, kSize, kSize}, kBlue);
    EXPECT_EQ(countOf(0x0000FF), 64);
    painter_->popClip();
    painter_->fillRect({15, 15, 1, 1}, kBlue);
    EXPECT_EQ(at(15, 15), 0x0000FFu) << "no clip left";
}

TEST_F(Canvas, PicturesBlendThroughTheirPremultipliedAlpha) {
    painter_->fillRect({0, 0, kSize, kSize}, kRed);
    // Transparent, opaque blue, half-transparent blue (premultiplied).
    forms::Picture picture{3, 1, {0x00000000, 0xFF0000FF, 0x80000080}};
    painter_->drawPicture(picture, {0, 0, 3, 1});
    EXPECT_EQ(at(0, 0), 0xFF0000u) << "a masked pixel shows what lies beneath";
    EXPECT_EQ(at(1, 0), 0x0000FFu);
    std::uint32_t half = at(2, 0);
    // Premultiplied blending adds the source to what the alpha leaves of the red: 255 * (255 -
    // 128) / 255 = 127 red, and 128 + 0 blue. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>(half >> 16), 127, 2);
    EXPECT_EQ((half >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);
    EXPECT_EQ(at(3, 0), 0xFF0000u);
}

TEST_F(Canvas, PicturesStretchToTheirBox) {
    forms::Picture green{1, 1, {0xFF00FF00}};
    painter_->drawPicture(green, {5, 5, 3, 2});
    EXPECT_EQ(countOf(0x00FF00), 6);
    EXPECT_EQ(at(7, 6), 0x00FF00u);
    painter_->drawPicture(forms::Picture{}, {0, 0, kSize, kSize});
    EXPECT_EQ(countOf(0xFFFFFF), kSize * kSize - 6) << "an empty picture draws nothing";
}

// GDI's own stretch would pick other source pixels than the other backends.
TEST_F(Canvas, StretchedPicturesFollowTheRuntimesRule) {
    forms::Picture source{3, 5, {}};
    // Red rises by 0x11 with each pixel while blue falls by as much, so all 15 differ and a
    // wrongly chosen source pixel shows up. Full alpha keeps blending out of the result.
    for (std::uint32_t i = 0; i < 15; ++i) source.pixels.push_back(0xFF000000 | (i * 0x110000) | (0xFF - i * 0x11));
    // Widens 3 columns to 7 and shrinks 5 rows to 3, so both directions of the rule are tested at
    // once.
    painter_->drawPicture(source, {2, 1, 7, 3});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            std::uint32_t expected = source.at(forms::stretchSource(x, 7, 3), forms::stretchSource(y, 3, 5)) & 0xFFFFFF;
            EXPECT_EQ(at(2 + x, 1 + y), expected) << "at " << x << "," << y;
        }
    }
}

TEST_F(Canvas, TextIsDrawnInItsColourAndMeasuredByItsFont) {
    const forms::Font status{"宋体", 9.0f};
    painter_->drawText("锁", status, kBlue, 1, 1);
    EXPECT_GT(countOf(0x0000FF), 10);
    forms::TextExtent one = painter_->measure("锁", status);
    forms::TextExtent two = painter_->measure("锁码", status);
    // 9 points are 9 * 96 / 72 = 12 pixels at 96 dpi; the upper bound leaves room for the font's
    // own spacing.
    EXPECT_GE(one.height, 12);
    EXPECT_LE(one.height, 16);
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_GT(painter_->measure("锁", {"宋体", 15.0f}).height, one.height);
    EXPECT_EQ(painter_->measure("", status).height, one.height) << "an empty caption keeps the line height";
}

TEST(GdiTextMeasurer, AgreesWithThePainter) {
    GdiFonts fonts;
    GdiTextMeasurer measurer(fonts);
    HDC dc = ::CreateCompatibleDC(nullptr);
    {
        // The inner block ends the painter before its DC is deleted.
        GdiPainter painter(dc, fonts);
        const forms::Font button{"楷体_GB2312", 14.25f};
        forms::TextExtent a = measurer.measure("加锁", button);
        forms::TextExtent b = painter.measure("加锁", button);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
    }
    ::DeleteDC(dc);
}

}  // namespace
}  // namespace kestavo::win32
