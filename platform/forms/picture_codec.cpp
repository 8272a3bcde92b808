/*
 * Turns the bytes of a bitmap or icon into a Picture. decodePicture looks at the leading bytes and
 * hands over to decodeBmp or decodeIcon; both parse the header and palette with readInfoHeader,
 * then give the resulting Raster to readPixels. The header has to come first, because stride,
 * palette and row order are taken from it. Alpha is settled last, by each decoder in its own way.
 * Reads go through Bytes, whose bounds check ends in fail, so truncated input surfaces as
 * PictureFormatError.
 */
#include "platform/forms/picture_codec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kestavo::forms {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconEntrySize = 16;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

[[noreturn]] void fail(const std::string& what) { throw PictureFormatError("picture: " + what); }

// Little-endian reads that refuse to leave the bytes they were given.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    bool has(std::size_t offset, std::size_t length) const {
        // Subtracts rather than adding offset and length, since a sum of huge values could wrap
        // round and pass.
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    Bytes slice(std::size_t offset, std::size_t length, const char* what) const {
        if (!has(offset, length)) fail(std::string(what) + " lies past the end of the data");
        return Bytes(data_.subspan(offset, length));
    }
    std::uint8_t u8(std::size_t offset) const { return slice(offset, 1, "a field").data_[0]; }
    std::uint16_t u16(std::size_t offset) const {
        const Bytes b = slice(offset, 2, "a field");
        return static_cast<std::uint16_t>(b.data_[0] | (b.data_[1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        const Bytes b = slice(offset, 4, "a field");
        return static_cast<std::uint32_t>(b.data_[0]) | (static_cast<std::uint32_t>(b.data_[1]) << 8) |
               (static_cast<std::uint32_t>(b.data_[2]) << 16) | (static_cast<std::uint32_t>(b.data_[3]) << 24);
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    bool startsWith(std::span<const std::uint8_t> prefix) const {
        if (!has(0, prefix.size())) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (data_[i] != prefix[i]) return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
};

// Premultiplies with rounding: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. At alpha
// 255 the colour is unchanged.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (pre(r) << 16) | (pre(g) << 8) | pre(b);
}

// Takes 64 bits so that a side can be judged before it is narrowed to int. The upper limit also
// bounds the later stride and pixel count products.
void checkSide(std::int64_t side, const char* what) {
    if (side <= 0) fail(std::string(what) + " must be positive");
    if (side > kMaxPictureSide) {
        fail(std::string(what) + " " + std::to_string(side) + " exceeds " + std::to_string(kMaxPictureSide));
    }
}

// What a BITMAPINFOHEADER says about the pixels that follow it.
struct Raster {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> palette;  // opaque ARGB
    std::size_t stride = 0;
};

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32
// * 4 gives 16 bytes.
std::size_t strideFor(int width, int bitsPerPixel) {
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

// Reads the info header at the start of `dib` and the palette after it.
// `heightDivisor` is 2 for an icon, whose header counts the mask's rows too.
Raster readInfoHeader(const Bytes& dib, int heightDivisor) {
    const std::uint32_t headerSize = dib.u32(0);
    // Longer headers are accepted: the fields used here all lie in the first 40 bytes, and the
    // palette is looked for after the stated size.
    if (headerSize < kInfoHeaderSize) {
        fail("info header of " + std::to_string(headerSize) + " bytes is not supported");
    }
    if (!dib.has(0, headerSize)) fail("info header lies past the end of the data");
    Raster r;
    const std::int64_t width = dib.i32(4);
    // Held in 64 bits because negating the lowest 32-bit value would overflow an int.
    std::int64_t height = dib.i32(8);
    if (dib.u16(12) != 1) fail("plane count must be 1");
    r.bitsPerPixel = dib.u16(14);
    const std::uint32_t compression = dib.u32(16);
    const std::uint32_t colorsUsed = dib.u32(32);

    // A negative height marks rows stored top first.
    r.topDown = height < 0;
    if (r.topDown) {
        if (heightDivisor != 1) fail("icon bitmaps must be stored bottom-up");
        height = -height;
    }
    // A 32 x 32 icon states a height of 64, which becomes 32 here.
    height /= heightDivisor;
    checkSide(width, "width");
    checkSide(height, "height");
    r.width = static_cast<int>(width);
    r.height = static_cast<int>(height);

    switch (r.bitsPerPixel) {
        case 1: case 4: case 8: case 24: case 32: break;
        default: fail(std::to_string(r.bitsPerPixel) + " bits per pixel are not supported");
    }
    if (compression != kBiRgb) {
        fail("compression " + std::to_string(compression) + " is not supported, only uncompressed pixels");
    }
    if (r.bitsPerPixel <= 8) {
        const std::uint32_t maxColors = 1u << r.bitsPerPixel;
        // Zero stands for a full palette, such as 256 colours at 8 bits.
        const std::uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
        if (count > maxColors) {
            fail(std::to_string(count) + " palette colours for " + std::to_string(r.bitsPerPixel) + " bits per pixel");
        }
        const Bytes pal = dib.slice(headerSize, std::size_t{count} * 4, "palette");
        r.palette.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Entries are stored blue, green, red; the fourth byte is ignored.
            r.palette.push_back(argb(255, pal.u8(i * 4 + 2), pal.u8(i * 4 + 1), pal.u8(i * 4)));
        }
    }
    r.stride = strideFor(r.width, r.bitsPerPixel);
    return r;
}

std::size_t paletteBytes(const Raster& r) { return r.palette.size() * 4; }

// Decodes the colour pixels; 32-bit pixels keep their alpha byte, unpremultiplied
// in bits 24..31, for the caller to resolve.
std::vector<std::uint32_t> readPixels(const Raster& r, const Bytes& data) {
    const std::size_t rows = static_cast<std::size_t>(r.height);
    const std::size_t width = static_cast<std::size_t>(r.width);
    // Checks the whole block before the output is allocated, so a short file fails without
    // claiming memory for its stated size.
    const Bytes all = data.slice(0, r.stride * rows, "pixel data");
    std::vector<std::uint32_t> out(width * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        // The output runs top to bottom, so with 3 bottom-up rows, output row 0 comes from stored
        // row 2.
        const std::size_t stored = r.topDown ? y : rows - 1 - y;
        const Bytes row = all.slice(stored * r.stride, r.stride, "pixel row");
        std::uint32_t* dst = out.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            if (r.bitsPerPixel == 24) {
                dst[x] = argb(255, row.u8(x * 3 + 2), row.u8(x * 3 + 1), row.u8(x * 3));
            } else if (r.bitsPerPixel == 32) {
                dst[x] = (static_cast<std::uint32_t>(row.u8(x * 4 + 3)) << 24) |
                         (static_cast<std::uint32_t>(row.u8(x * 4 + 2)) << 16) |
                         (static_cast<std::uint32_t>(row.u8(x * 4 + 1)) << 8) | row.u8(x * 4);
            } else {
                const std::size_t bit = x * static_cast<std::size_t>(r.bitsPerPixel);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12,
                // which is byte 1 with shift 0, the low half.
                const unsigned shift = static_cast<unsigned>(8 - r.bitsPerPixel - static_cast<int>(bit % 8));
                const std::size_t index = (row.u8(bit / 8) >> shift) & ((1u << r.bitsPerPixel) - 1);
                // A palette may hold fewer colours than the bit depth can index.
                if (index >= r.palette.size()) {
                    fail("palette index " + std::to_string(index) + " outside a palette of " +
                         std::to_string(r.palette.size()) + " colours");
                }
                dst[x] = r.palette[index];
            }
        }
    }
    return out;
}

PictureRef makePicture(const Raster& r, std::vector<std::uint32_t> pixels) {
    auto picture = std::make_shared<Picture>();
    picture->width = r.width;
    picture->height = r.height;
    picture->pixels = std::move(pixels);
    return picture;
}

PictureRef decodeBmp(const Bytes& file) {
    // Reading this field proves the file has at least 14 bytes, so the subtraction on the next
    // line cannot wrap.
    const std::uint32_t dataOffset = file.u32(10);
    const Bytes dib = file.slice(kFileHeaderSize, file.size() - kFileHeaderSize, "info header");
    const Raster r = readInfoHeader(dib, 1);
    if (dataOffset < kFileHeaderSize) fail("pixel data offset lies inside the file header");
    // With an offset past the end the length wraps, but slice rejects the offset before it looks
    // at the length.
    std::vector<std::uint32_t> pixels = readPixels(r, file.slice(dataOffset, file.size() - dataOffset, "pixel data"));
    if (r.bitsPerPixel == 32) {
        // The fourth byte of a bitmap pixel is not treated as transparency; forcing it to 255 also
        // makes premultiplying unnecessary.
        for (std::uint32_t& p : pixels) p |= kOpaqueBlack;
    }
    return makePicture(r, std::move(pixels));
}

// The 32 x 32 entry, else the first. A width or height byte of 0 means 256.
std::size_t chooseIconEntry(const Bytes& dir, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * kIconEntrySize;
        if (dir.u8(at) == 32 && dir.u8(at + 1) == 32) return i;
    }
    return 0;
}

PictureRef decodeIcon(const Bytes& file) {
    if (file.u16(0) != 0 || file.u16(2) != 1) fail("not an icon file (type must be 1)");
    const std::size_t count = file.u16(4);
    if (count == 0) fail("icon file has no images");
    const Bytes dir = file.slice(kIconDirSize, count * kIconEntrySize, "icon directory");
    const std::size_t entry = chooseIconEntry(dir, count) * kIconEntrySize;
    // The directory entry holds the image's length at byte 8 and its offset from the start of the
    // file at byte 12.
    const Bytes image = file.slice(dir.u32(entry + 12), dir.u32(entry + 8), "icon image");

    static constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Tested before the header is parsed, as the signature would otherwise be read as a header
    // size.
    if (image.startsWith(kPngSignature)) fail("PNG-compressed icon images are not supported");

    const Raster r = readInfoHeader(image, 2);
    // An icon image is laid out as header, palette, colour rows, then mask rows, so the mask
    // begins colourBytes into what follows the palette.
    const std::size_t colourStart = image.u32(0) + paletteBytes(r);
    const std::size_t colourBytes = r.stride * static_cast<std::size_t>(r.height);
    const Bytes rest = image.slice(colourStart, image.size() - std::min(image.size(), colourStart), "icon pixels");
    std::vector<std::uint32_t> pixels = readPixels(r, rest);

    const std::size_t maskStride = strideFor(r.width, 1);
    const std::size_t maskBytes = maskStride * static_cast<std::size_t>(r.height);
    const bool hasMask = rest.has(colourBytes, maskBytes);
    bool hasAlpha = false;
    if (r.bitsPerPixel == 32) {
        // One pixel with nonzero alpha is enough to trust the alpha bytes. If all are zero, the
        // image would be invisible, so the mask decides instead.
        for (std::uint32_t p : pixels) hasAlpha = hasAlpha || (p >> 24) != 0;
    }
    if (!hasAlpha && !hasMask) fail("icon image has neither alpha nor a transparency mask");

    const std::size_t width = static_cast<std::size_t>(r.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(r.height); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t& p = pixels[y * width + x];
            if (hasAlpha) {
                // readPixels left these colours unpremultiplied, so it is done here, once it is
                // known that the alpha counts.
                p = argb(p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                continue;
            }
            // The mask is stored bottom-up, while the decoded pixels already run top to bottom.
            const std::size_t maskRow = static_cast<std::size_t>(r.height) - 1 - y;
            const std::uint8_t bits = rest.u8(colourBytes + maskRow * maskStride + x / 8);
            // The highest bit is the leftmost pixel: x = 10 is bit 5 of byte 1. A set bit means
            // transparent.
            const bool clear = (bits >> (7 - x % 8)) & 1;
            p = clear ? 0u : (p | kOpaqueBlack);
        }
    }
    return makePicture(r, std::move(pixels));
}

}  // namespace

PictureRef decodePicture(std::span<const std::uint8_t> bytes) {
    const Bytes file(bytes);
    // Covers the signature reads below, so tiny inputs get a message that states their size.
    if (file.size() < 4) fail("too few bytes for any picture (" + std::to_string(file.size()) + ")");
    if (file.u8(0) == 'B' && file.u8(1) == 'M') return decodeBmp(file);
    if (file.u16(0) == 0 && file.u16(2) == 1) return decodeIcon(file);
    fail("unrecognised format (neither a bitmap nor an icon)");
}

}  // namespace kestavo::forms
