/*
 * Builds small bitmap and icon files byte by byte in memory and checks what decodePicture makes of
 * them, either exact pixels or a PictureFormatError. The builders stack up: put16 and put32 write
 * fields, infoHeader makes the header, rows24 and icon8 make pixel data, and bmpFile and iconFile
 * add the outer headers with matching offsets and sizes. Two good files, kBmp and kIcon, are then
 * shared by the failure tests, which patch or cut copies of them. Since every file starts out
 * consistent, a rejection can be traced to the one thing that was changed.
 */
#include "platform/forms/picture_codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestavo::forms {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v with the low byte first, the order both file formats use, so 0x1234
// becomes 34 12. The buffer must already reach past `at + 1`, because indexing does not grow it.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Grows the buffer by four bytes first, since put32 only overwrites bytes that exist.
void append32(Bytes& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// A BITMAPINFOHEADER; `height` as stored (negative for top-down rows).
Bytes infoHeader(int width, int height, int bits, std::uint32_t colours) {
    // The vector starts zeroed, so fields not set below stay 0. Among them is the compression
    // field at offset 16, where 0 means uncompressed; the RLE case further down patches exactly
    // that field.
    Bytes b(40);
    put32(b, 0, 40);
    put32(b, 4, static_cast<std::uint32_t>(width));
    put32(b, 8, static_cast<std::uint32_t>(height));
    put16(b, 12, 1);
    put16(b, 14, static_cast<std::uint32_t>(bits));
    put32(b, 32, colours);
    return b;
}

// Colour rows of `rgb` (0xRRGGBB, top row first) in file order.
Bytes rows24(int width, const std::vector<std::uint32_t>& rgb, bool topDown) {
    // The height follows from the number of colours, which must be a multiple of width: six
    // colours at width 3 give two rows.
    const int height = static_cast<int>(rgb.size()) / width;
    // Rows are rounded up to a multiple of four bytes. At width 3 the 9 colour bytes become (9 +
    // 3) & ~3 = 12, which leaves three bytes of padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    Bytes out;
    for (int i = 0; i < height; ++i) {
        // A bottom-up file begins with the lowest row, so for two rows i = 0 picks y = 1.
        const int y = topDown ? i : height - 1 - i;
        Bytes row(stride, 0xEE);  // padding that must be skipped
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = rgb[static_cast<std::size_t>(y * width + x)];
            // Each pixel is stored as blue, green, red, the reverse of how 0xRRGGBB reads.
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Puts the 14-byte file header in front of the parts. The pixel offset at byte 10 is 14 plus the
// info header and the palette, and the size at byte 2 is the whole file. For the 3x2 picture
// without a palette that gives offset 54 and size 54 + 24 = 78.
Bytes bmpFile(const Bytes& info, const Bytes& palette, const Bytes& pixels) {
    Bytes b(14);
    b[0] = 'B';
    b[1] = 'M';
    const std::size_t offset = 14 + info.size() + palette.size();
    put32(b, 2, static_cast<std::uint32_t>(offset + pixels.size()));
    put32(b, 10, static_cast<std::uint32_t>(offset));
    for (const Bytes* part : {&info, &palette, &pixels}) b.insert(b.end(), part->begin(), part->end());
    return b;
}

// Six different colours whose red, green and blue also differ, so that swapped rows, columns or
// channels all show up as a mismatch.
const std::vector<std::uint32_t> kColours3x2 = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};

// The sign of the height and the order of the rows must change together, as the sign is what tells
// a reader which row comes first.
Bytes bmp24(bool topDown) {
    return bmpFile(infoHeader(3, topDown ? -2 : 2, 24, 0), {}, rows24(3, kColours3x2, topDown));
}

// An icon file holding the given images, each a BITMAPINFOHEADER-led blob.
Bytes iconFile(const std::vector<std::pair<int, Bytes>>& images) {
    // The leading 6 bytes hold a zero word, the type (1 for an icon, 2 for a cursor) and the
    // number of entries.
    Bytes b(6);
    put16(b, 2, 1);
    put16(b, 4, static_cast<std::uint32_t>(images.size()));
    // Image data starts after the whole directory, at 6 + 16 = 22 for one entry and 6 + 48 = 54
    // for three. The loop then moves the offset on by each image's size, so the blobs must follow
    // in the same order as their entries.
    std::size_t offset = 6 + 16 * images.size();
    for (const auto& [side, image] : images) {
        Bytes e(16);
        e[0] = e[1] = static_cast<std::uint8_t>(side);
        put16(e, 4, 1);
        // The directory states 8 bits for every image, even when a test packs a 32-bit or PNG one,
        // so the depth that counts there is the image's own.
        put16(e, 6, 8);
        put32(e, 8, static_cast<std::uint32_t>(image.size()));
        put32(e, 12, static_cast<std::uint32_t>(offset));
        offset += image.size();
        b.insert(b.end(), e.begin(), e.end());
    }
    // A second pass is needed because all entries have to come before the first image.
    for (const auto& entry : images) b.insert(b.end(), entry.second.begin(), entry.second.end());
    return b;
}

// A square 8-bit icon image: palette entry i is grey i, pixel (x, y) has
// index x + y, and pixels with (x + 2y) % 3 == 0 are masked out.
Bytes icon8(int side) {
    // An icon's header counts colour rows and mask rows together, hence twice the side. A colour
    // count of 0 stands for the full 256 at 8 bits, which is why 256 entries follow.
    Bytes b = infoHeader(side, side * 2, 8, 0);
    for (std::uint32_t i = 0; i < 256; ++i) append32(b, i * 0x010101u);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) b.push_back(static_cast<std::uint8_t>(x + y));
        // Pads each index row to a multiple of four bytes: side 5 gets three zeros, sides 16, 32
        // and 48 get none.
        for (int pad = side; pad % 4 != 0; ++pad) b.push_back(0);
    }
    // Mask rows hold one bit per pixel, rounded up to 32 bits: 4 bytes for side 5 and 8 bytes for
    // side 48.
    const std::size_t maskStride = static_cast<std::size_t>((side + 31) / 32 * 4);
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(maskStride);
        for (int x = 0; x < side; ++x) {
            // The leftmost pixel is the highest bit of its byte, so x = 3 sets 0x10. A set bit
            // means transparent.
            if ((x + 2 * y) % 3 == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

TEST(PictureCodec, Decodes24BitBitmapsInEitherRowOrder) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const Bytes file = bmp24(topDown);
        const PictureRef p = decodePicture(file);
        ASSERT_EQ(p->width, 3);
        ASSERT_EQ(p->height, 2);
        // File pixels carry no alpha here, so the decoder must supply a fully opaque one. Index i
        // runs along the rows from the top: i = 4 is x = 1, y = 1.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(p->at(i % 3, i / 3), 0xFF000000u | kColours3x2[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(PictureCodec, DecodesPalettedBitmaps) {
    // 1 and 8 bits per pixel; 3-pixel rows leave padding in both.
    const Bytes palette = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};  // red, blue
    // The highest bit is the leftmost pixel, so the bottom row reads 0, 1, 0 (red, blue, red) and
    // the top row 1, 0, 1. The 8-bit data below spells out the same indices a byte each, which
    // lets one expected picture serve both.
    const Bytes onebit = {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0};    // bottom row first
    const Bytes eightbit = {0, 1, 0, 0, 1, 0, 1, 0};
    for (const auto& [bits, pixels] : {std::pair{1, onebit}, std::pair{8, eightbit}}) {
        SCOPED_TRACE(bits);
        const PictureRef p = decodePicture(bmpFile(infoHeader(3, 2, bits, 2), palette, pixels));
        const std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
        EXPECT_EQ(p->pixels, (std::vector<std::uint32_t>{blue, red, blue, red, blue, red}));
    }
}

TEST(PictureCodec, IconMaskMakesPixelsTransparent) {
    const PictureRef p = decodePicture(iconFile({{5, icon8(5)}}));
    ASSERT_EQ(p->width, 5);
    ASSERT_EQ(p->height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::uint32_t grey = static_cast<std::uint32_t>(x + y) * 0x010101u;
            // A masked pixel must come out as 0 in all four channels, not merely with zero alpha.
            // Pixel (1, 1) gives 1 + 2 = 3 and is masked; pixel (1, 0) gives 1 and stays opaque
            // with grey 0x010101.
            EXPECT_EQ(p->at(x, y), (x + 2 * y) % 3 == 0 ? 0u : 0xFF000000u | grey) << x << "," << y;
        }
    }
}

TEST(PictureCodec, IconPrefersThe32x32Entry) {
    // The 32 sits between the other sizes, so taking the first, last, smallest or largest entry
    // would fail here.
    EXPECT_EQ(decodePicture(iconFile({{16, icon8(16)}, {32, icon8(32)}, {48, icon8(48)}}))->width, 32);
    EXPECT_EQ(decodePicture(iconFile({{16, icon8(16)}, {48, icon8(48)}}))->width, 16);
}

TEST(PictureCodec, Icon32BitAlphaIsPremultiplied) {
    // Height 4 means two colour rows and two mask rows, but no mask bytes are appended.
    Bytes image = infoHeader(2, 4, 32, 0);
    // Each word is 0xAARRGGBB, stored low byte first as blue, green, red, alpha. Rows run
    // bottom-up, so the first two words are the pixels at y = 1.
    for (std::uint32_t bgra : {0x80C86432u, 0x00FFFFFFu, 0xFF112233u, 0x01FFFFFFu}) append32(image, bgra);
    const PictureRef p = decodePicture(iconFile({{2, image}}));  // no mask: alpha decides
    EXPECT_EQ(p->at(0, 1), 0x80643219u);  // 0xC8, 0x64, 0x32 scaled by 128/255
    EXPECT_EQ(p->at(1, 1), 0x00000000u);
    EXPECT_EQ(p->at(0, 0), 0xFF112233u);
    // Alpha 1 scales 255 down to 255 * 1 / 255 = 1 in each channel.
    EXPECT_EQ(p->at(1, 0), 0x01010101u);
}

// One broken file: the name labels a failure, and the function builds the bytes only when the test
// asks for them.
struct Malformed {
    const char* name;
    std::function<Bytes()> make;
};

// Takes the buffer by value, so the caller's good file stays unchanged. The same holds for
// patched16 and cut.
Bytes patched32(Bytes b, std::size_t at, std::uint32_t v) {
    put32(b, at, v);
    return b;
}
Bytes patched16(Bytes b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    return b;
}
Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Must stay below kColours3x2: globals in one source file are initialised in order of definition,
// and bmp24 reads those colours.
const Bytes kBmp = bmp24(false);
const Bytes kIcon = iconFile({{5, icon8(5)}});
constexpr std::size_t kInfo = 14;   // info header in a bitmap
constexpr std::size_t kImage = 22;  // first image in a one-entry icon

// Offsets are counted from the structure they patch: in the info header, 4 is the width, 8 the
// height, 14 the depth and 16 the compression; in the icon's entry, which starts at 6, 8 is the
// image size and 12 its offset. Some cases guard the arithmetic: INT_MIN has no positive
// counterpart in an int, and a 4096x4096 picture at 24 bits would need 50,331,648 pixel bytes
// where the file has 24.
const std::vector<Malformed> kMalformed = {
    {"empty", [] { return Bytes{}; }},
    {"three bytes", [] { return Bytes{'B', 'M', 0}; }},
    {"bad magic", [] { return patched16(kBmp, 0, 'X' | ('Y' << 8)); }},
    {"bitmap cut in its file header", [] { return cut(kBmp, 12); }},
    {"bitmap cut in its info header", [] { return cut(kBmp, 30); }},
    {"bitmap cut in its pixels", [] { return cut(kBmp, kBmp.size() - 1); }},
    {"pixel offset past the end", [] { return patched32(kBmp, 10, 0xFFFFFFF0u); }},
    {"pixel offset inside the header", [] { return patched32(kBmp, 10, 2); }},
    {"zero width", [] { return patched32(kBmp, kInfo + 4, 0); }},
    {"negative width", [] { return patched32(kBmp, kInfo + 4, static_cast<std::uint32_t>(-3)); }},
    {"huge width", [] { return patched32(kBmp, kInfo + 4, 5000); }},
    {"huge top-down height", [] { return patched32(kBmp, kInfo + 8, static_cast<std::uint32_t>(-5000)); }},
    {"most negative height", [] { return patched32(kBmp, kInfo + 8, static_cast<std::uint32_t>(INT_MIN)); }},
    {"huge but plausible size", [] { return patched32(patched32(kBmp, kInfo + 4, 4096), kInfo + 8, 4096); }},
    {"16 bits per pixel", [] { return patched16(kBmp, kInfo + 14, 16); }},
    {"RLE compression", [] { return patched32(kBmp, kInfo + 16, 1); }},
    {"core header", [] { return patched32(kBmp, kInfo, 12); }},
    {"info header longer than the file", [] { return patched32(kBmp, kInfo, 0xFFFFFFFFu); }},
    {"too many palette colours",
     [] { return bmpFile(infoHeader(1, 1, 8, 257), Bytes(257 * 4), Bytes(4)); }},
    {"palette past the end", [] { return cut(bmpFile(infoHeader(1, 1, 8, 256), Bytes(1024), {}), 300); }},
    {"index outside the palette", [] { return bmpFile(infoHeader(1, 1, 8, 2), Bytes(8), Bytes{5, 0, 0, 0}); }},
    {"cursor, not icon", [] { return patched16(kIcon, 2, 2); }},
    {"icon without images", [] { return patched16(kIcon, 4, 0); }},
    {"icon directory past the end", [] { return patched16(kIcon, 4, 500); }},
    {"icon image offset past the end", [] { return patched32(kIcon, 6 + 12, 0xFFFFFFFFu); }},
    {"icon image size past the end", [] { return patched32(kIcon, 6 + 8, 0xFFFFFFFFu); }},
    {"icon image height of one row", [] { return patched32(kIcon, kImage + 8, 1); }},
    {"top-down icon image", [] { return patched32(kIcon, kImage + 8, static_cast<std::uint32_t>(-10)); }},
    {"icon without its mask",
     [] {
         // The mask of the 5x5 icon is its last 5 * 4 = 20 bytes. The entry's size is then lowered
         // to match, so that the absent mask is what gets rejected and not an image running past
         // the end.
         Bytes b = cut(kIcon, kIcon.size() - 20);
         put32(b, 6 + 8, static_cast<std::uint32_t>(b.size() - kImage));
         return b;
     }},
};

TEST(PictureCodec, MalformedInputThrows) {
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.name);
        // Built outside EXPECT_THROW, so only an exception from decoding can satisfy the check.
        const Bytes bytes = m.make();
        EXPECT_THROW(decodePicture(bytes), PictureFormatError);
    }
}

TEST(PictureCodec, PngIconEntriesAreRefusedByName) {
    // The PNG signature, padded with zeros to 64 bytes so that the entry is longer than a 40-byte
    // info header and is not refused merely for being short.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(64);
    try {
        decodePicture(iconFile({{32, png}}));
        // Reached only if decoding did not throw; an exception jumps straight to the handler.
        FAIL() << "PNG entry decoded";
    } catch (const PictureFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
    }
}

// Every proper prefix lacks some needed byte; every single-byte change
// either still decodes or throws, and never reads outside the input.
TEST(PictureCodec, TruncatedOrCorruptedFilesNeverCrash) {
    for (const Bytes* good : {&kBmp, &kIcon}) {
        for (std::size_t n = 0; n < good->size(); ++n) {
            const Bytes prefix(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(decodePicture(prefix), PictureFormatError) << "prefix " << n;
        }
        for (std::size_t i = 0; i < good->size(); ++i) {
            // As the top byte of a 32-bit field these make a small, a very large positive and a
            // negative number. A value may equal the byte already there, in which case the file
            // simply decodes.
            for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
                Bytes bad = *good;
                bad[i] = v;
                try {
                    const PictureRef p = decodePicture(bad);
                    // A changed file that still decodes must have exactly one pixel per position.
                    // An exception of another type is not caught here and fails the test.
                    EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height));
                } catch (const PictureFormatError&) {
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestavo::forms
