/*
 * Checks the skin's picture files on two levels. The raw bytes are read with the small
 * little-endian helpers and their headers compared with the expected sizes and formats; the
 * decoded pictures are then sampled for colours and compared with one another where the pieces
 * meet. A redrawn piece therefore has to keep its size, its key colours and the columns and rows
 * it shares with its neighbours.
 */
#include "panel/skin/skin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace kestavo::skin {
namespace {

using Span = std::span<const std::uint8_t>;

// Reads two bytes, low byte first. A span does not check its index, so the tests assert the file's
// length before reading.
std::uint32_t le16(Span b, std::size_t at) { return b[at] | (b[at + 1] << 8u); }
// le16 returns an unsigned value, so shifting the upper half by 16 cannot overflow a signed int.
std::uint32_t le32(Span b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
std::int32_t sle32(Span b, std::size_t at) { return static_cast<std::int32_t>(le32(b, at)); }

// The size each bitmap must have; the tests below index pixels on the strength of these numbers.
struct BitmapFile {
    const char* name;
    SkinFile file;
    int width;
    int height;
};

const BitmapFile kBitmaps[] = {
    {"title_left", SkinFile::TitleLeft, 67, 22},     {"title_middle", SkinFile::TitleMiddle, 32, 22},
    {"title_right", SkinFile::TitleRight, 102, 22},  {"close_hover", SkinFile::CloseHover, 13, 18},
    {"bottom_left", SkinFile::BottomLeft, 48, 8},    {"bottom_middle", SkinFile::BottomMiddle, 40, 8},
    {"bottom_right", SkinFile::BottomRight, 42, 8},  {"edge_left", SkinFile::EdgeLeft, 9, 141},
    {"edge_right", SkinFile::EdgeRight, 10, 171},
};

TEST(SkinFiles, BitmapsAre24BitUncompressedAtTheirSizes) {
    for (const BitmapFile& f : kBitmaps) {
        SCOPED_TRACE(f.name);
        const Span b = skinFileBytes(f.file);
        // 14 bytes of file header and 40 of info header; the assertion stops the test before any
        // field is read from a shorter file.
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(sle32(b, 18), f.width);
        EXPECT_EQ(sle32(b, 22), f.height);  // positive: bottom-up rows
        EXPECT_EQ(le16(b, 26), 1u);
        EXPECT_EQ(le16(b, 28), 24u);
        EXPECT_EQ(le32(b, 30), 0u);  // BI_RGB
        const std::size_t stride = (static_cast<std::size_t>(f.width) * 3 + 3) / 4 * 4;
        // The pixel rows must end exactly at the end of the file. For close_hover, 13 * 3 = 39
        // bytes round up to 40 per row, and 18 rows make 720.
        EXPECT_EQ(le32(b, 10) + stride * static_cast<std::size_t>(f.height), b.size());
    }
}

TEST(SkinFiles, IconIsOne32x32EntryOf256ColoursWithAMask) {
    const Span b = skinFileBytes(SkinFile::KeysIcon);
    // A 6-byte directory header, one 16-byte entry and a 40-byte info header.
    ASSERT_GE(b.size(), 22u + 40u);
    EXPECT_EQ(le16(b, 0), 0u);
    EXPECT_EQ(le16(b, 2), 1u);
    ASSERT_EQ(le16(b, 4), 1u);
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(b[8], 0);  // 256 colours
    EXPECT_EQ(le16(b, 12), 8u);
    const std::size_t size = le32(b, 14), offset = le32(b, 18);
    // An assertion, because subspan needs an offset that lies within the file.
    ASSERT_EQ(offset + size, b.size());
    const Span image = b.subspan(offset);
    EXPECT_EQ(le32(image, 0), 40u);
    EXPECT_EQ(sle32(image, 4), 32);
    EXPECT_EQ(sle32(image, 8), 64);  // colour rows and mask rows
    EXPECT_EQ(le16(image, 14), 8u);
    EXPECT_EQ(le32(image, 16), 0u);
    const std::uint32_t colours = le32(image, 32);
    EXPECT_TRUE(colours == 0 || colours == 256) << colours;
    // Header, 256 four-byte palette entries, one byte per pixel and 32 mask rows of 4 bytes: 40 +
    // 1024 + 1024 + 128 = 2216.
    EXPECT_EQ(size, 40u + 256 * 4 + 32 * 32 + 32 * 4);  // the mask's 4-byte rows included
}

// Channels are signed ints so that their differences can go below zero before std::abs.
struct Rgb {
    int r, g, b;
};

// Drops the alpha byte, so a comparison through this function says nothing about transparency.
Rgb rgbAt(const forms::PictureRef& p, int x, int y) {
    const std::uint32_t c = p->at(x, y);
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The tolerance applies to each channel on its own, and each channel is reported separately.
void expectNear(Rgb got, Rgb want, int tolerance) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << got.r << " vs " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << got.g << " vs " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << got.b << " vs " << want.b;
}

// Holds the function and not its picture, so nothing is decoded while the table is being
// initialised.
struct Sample {
    const char* where;
    forms::PictureRef (*picture)();
    int x, y;
    Rgb want;
    int tolerance;
};

// Positions count from the top left of the piece. Tolerance 0 demands the exact colour, while {0,
// 0, 0} with 12 accepts 0 to 12 in each channel.
const Sample kSamples[] = {
    {"bar's blue-black top line", titleMiddle, 10, 0, {21, 29, 32}, 0},
    {"bar's grey top line", titleMiddle, 10, 1, {104, 102, 104}, 0},
    {"glossy black at the top", titleMiddle, 10, 2, {0, 0, 0}, 12},
    {"gloss band", titleMiddle, 10, 5, {72, 72, 72}, 0},
    {"near black below the middle", titleMiddle, 10, 14, {15, 15, 15}, 0},
    {"bar's grey bottom line", titleMiddle, 10, 18, {130, 135, 130}, 0},
    {"blue stripe", titleMiddle, 10, 19, {48, 132, 173}, 0},
    {"blue stripe, lower", titleMiddle, 10, 20, {44, 119, 160}, 0},
    {"bar's bottom line", titleMiddle, 10, 21, {22, 36, 42}, 0},
    {"strip rim, top", titleLeft, 1, 0, {46, 46, 46}, 2},
    {"strip rim, bottom", titleLeft, 1, 21, {171, 171, 171}, 2},
    {"strip separator", titleLeft, 4, 10, {18, 0, 24}, 0},
    {"left block, top", titleLeft, 8, 0, {30, 67, 80}, 4},
    {"left block, low", titleLeft, 8, 14, {55, 166, 212}, 4},
    {"left end highlight", titleLeft, 12, 5, {228, 255, 210}, 12},
    {"right block, top", titleRight, 71, 0, {30, 67, 80}, 4},
    {"right block, low", titleRight, 71, 14, {55, 166, 212}, 4},
    {"right separator", titleRight, 97, 10, {18, 0, 24}, 0},
    {"right strip rim, bottom", titleRight, 100, 21, {171, 171, 171}, 2},
    {"bottom band, top line", bottomMiddle, 0, 0, {111, 129, 140}, 0},
    {"bottom band, bright", bottomMiddle, 0, 2, {50, 160, 212}, 0},
    {"bottom band, dark", bottomMiddle, 0, 6, {35, 67, 80}, 0},
    {"bottom band, last line", bottomMiddle, 0, 7, {20, 25, 25}, 0},
    {"left corner separator", bottomLeft, 3, 4, {16, 16, 16}, 0},
    {"left corner band", bottomLeft, 30, 3, {50, 153, 203}, 0},
    {"left corner rim, bottom", bottomLeft, 1, 7, {20, 20, 20}, 10},
    {"right corner separator", bottomRight, 39, 4, {16, 16, 16}, 0},
    {"right corner band", bottomRight, 10, 4, {46, 114, 150}, 0},
    {"left edge rim", edgeLeft, 1, 70, {198, 198, 198}, 0},
    {"left edge dark rim", edgeLeft, 3, 70, {46, 46, 46}, 0},
    {"left edge separator", edgeLeft, 4, 70, {18, 0, 24}, 0},
    {"left edge blue", edgeLeft, 6, 70, {44, 107, 140}, 0},
    {"left edge inner line", edgeLeft, 8, 70, {20, 30, 34}, 0},
    {"right edge inner line", edgeRight, 1, 70, {20, 30, 34}, 0},
    {"right edge separator", edgeRight, 5, 70, {18, 0, 24}, 0},
    {"right edge rim", edgeRight, 8, 70, {198, 198, 198}, 0},
};

TEST(SkinFiles, PiecesShowTheFrameColours) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.where);
        expectNear(rgbAt(s.picture(), s.x, s.y), s.want, s.tolerance);
    }
}

// Where pieces overlap or stretch, what they show must agree pixel for pixel.
TEST(SkinFiles, PiecesJoinWithoutSeams) {
    const auto middle = titleMiddle(), left = titleLeft(), right = titleRight();
    for (int y = 0; y < 22; ++y) {
        // Every column of the middle piece is the same, so it can be stretched to any width
        // without a visible change.
        for (int x = 1; x < 32; ++x) EXPECT_EQ(middle->at(x, y), middle->at(0, y));
        // From column 20 on the left piece is plain bar, as are the first 50 columns of the right
        // piece, so the middle may overlap either there.
        for (int x = 20; x < 67; ++x) EXPECT_EQ(left->at(x, y), middle->at(0, y)) << x << "," << y;
        for (int x = 0; x < 50; ++x) EXPECT_EQ(right->at(x, y), middle->at(0, y)) << x << "," << y;
    }
    const auto edgeL = edgeLeft(), edgeR = edgeRight();
    for (int y = 0; y < 8; ++y) {
        // The left edge opens with the last 8 rows of the left title piece, rows 14 to 21.
        for (int x = 0; x < 9; ++x) EXPECT_EQ(edgeL->at(x, y), left->at(x, 14 + y));
    }
    for (int y = 0; y < 4; ++y) {
        // The right edge opens with the bottom right corner of the right title piece, columns 92
        // to 101 and rows 18 to 21.
        for (int x = 0; x < 10; ++x) EXPECT_EQ(edgeR->at(x, y), right->at(92 + x, 18 + y));
    }
    // Column 20 of each corner must match the band, so the band can take over there.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(bottomLeft()->at(20, y), bottomMiddle()->at(0, y));
    for (int y = 0; y < 8; ++y) EXPECT_EQ(bottomRight()->at(20, y), bottomMiddle()->at(0, y));
}

TEST(SkinFiles, RightEdgeInnerColumnShowsTheScanLines) {
    const auto edge = edgeRight();
    int dark = 0;
    // The first 6 rows are left out; the first 4 of them repeat the title piece, as the join test
    // checks.
    for (int y = 6; y < 171; ++y) {
        const Rgb c = rgbAt(edge, 0, y);
        if (c.r == 103 && c.g == 103 && c.b == 103) {
            ++dark;
        } else {
            expectNear(c, {124, 125, 126}, 0);
        }
    }
    // Rows 6 to 170 are 165 rows, and a dark line in every third makes 55.
    EXPECT_EQ(dark, 55);
}

// The hover face is cut from the right piece at column 83, row 1 and
// differs from it only in the cross, bright yellow there, dark beneath.
TEST(SkinFiles, HoverFaceDiffersFromTheKnobOnlyInTheCross) {
    const auto face = closeHover(), right = titleRight();
    int cross = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 13; ++x) {
            const std::uint32_t under = right->at(83 + x, 1 + y);
            // Pixels equal to the piece beneath are not part of the cross; each one that differs
            // must pass all the checks below.
            if (face->at(x, y) == under) continue;
            ++cross;
            expectNear(rgbAt(face, x, y), {255, 255, 0}, 0);
            const Rgb dark = rgbAt(right, 83 + x, 1 + y);
            EXPECT_LT(dark.r + dark.g + dark.b, 100) << x << "," << y;
            EXPECT_TRUE(x >= 4 && x <= 10 && y >= 5 && y <= 13) << "cross strays to " << x << "," << y;
        }
    }
    // Bounds on the number of changed pixels: an unchanged face fails the lower one, a filled
    // block the upper one, since the allowed area has 7 * 9 = 63 pixels.
    EXPECT_GE(cross, 5);
    EXPECT_LE(cross, 25);
}

TEST(SkinFiles, KeysIconHasTransparentGroundAndBothMetals) {
    const auto icon = keysIcon();
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    int opaque = 0, gold = 0, silver = 0;
    for (std::uint32_t p : icon->pixels) {
        // Masked pixels decode to 0 and are left out of the counts.
        if (p == 0) continue;
        ASSERT_EQ(p >> 24, 0xFFu) << "only fully clear or fully opaque pixels";
        ++opaque;
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Each condition adds 0 or 1. Gold needs red more than 120 above blue and silver needs
        // them within 20, so no pixel counts as both.
        gold += r > 200 && r - b > 120;
        silver += r > 150 && std::abs(r - b) < 20 && std::abs(g - b) < 20;
    }
    // The four corners and a point near the middle of the top edge must be clear.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 2}}) EXPECT_EQ(icon->at(x, y), 0u) << x << "," << y;
    // Out of 32 * 32 = 1024 pixels, so neither an almost empty nor a nearly filled icon passes.
    EXPECT_GT(opaque, 200);
    EXPECT_LT(opaque, 700);
    EXPECT_GT(gold, 30);
    EXPECT_GT(silver, 30);
}

// The loops above call these functions again and again, so repeated calls must give equal
// references.
TEST(SkinFiles, PicturesAreDecodedOnce) {
    EXPECT_EQ(keysIcon(), keysIcon());
    EXPECT_EQ(titleRight(), titleRight());
}

}  // namespace
}  // namespace kestavo::skin
