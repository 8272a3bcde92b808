#include "platform/cairo/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <bit>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/cairo/font_setup.h"
#include "platform/posix/freed_heap.h"
#include "platform/report/report.h"

namespace kestavo::cairo_backend {

namespace {

// Sizes and positions count in 1/1024 pixel, as pango's do.
constexpr long kUnit = 1024;
constexpr char32_t kReplacement = 0xFFFD;
// The glyphs of a few hundred characters; a cache that grows past this
// (message boxes with long texts, many scales) starts again.
constexpr std::size_t kMostCells = 1024;

long roundToPixels(long units) { return (units + kUnit / 2) >> 10; }
long ceilToPixels(long units) { return (units + kUnit - 1) >> 10; }

// harfbuzz's scaling of font units to pango's, bit for bit: pango takes
// advances and line metrics from it.
long emScale(long fontUnits, long size, long unitsPerEm) {
    const std::int64_t mult = (static_cast<std::int64_t>(size) << 16) / unitsPerEm;
    return static_cast<long>((fontUnits * mult + 32768) >> 16);
}

// The next character of UTF-8 text; a byte that begins none reads as
// U+FFFD and is passed over alone.
char32_t nextCodepoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length - 1 > text.size()) return kReplacement;
    char32_t cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i - 1]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kReplacement;
    at += length - 1;
    return cp;
}

PanelFace otherFace(PanelFace face) { return face == PanelFace::Song ? PanelFace::Kai : PanelFace::Song; }

// FreeType and the faces, opened at the first need and closed with the
// layout that needed them.
class OpenFaces {
public:
    OpenFaces() = default;
    OpenFaces(const OpenFaces&) = delete;
    OpenFaces& operator=(const OpenFaces&) = delete;
    ~OpenFaces() {
        for (FT_Face face : faces_) {
            if (face != nullptr) FT_Done_Face(face);
        }
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }

    // Null when the face has no file, or FreeType cannot read it.
    FT_Face face(PanelFace which) {
        const auto i = static_cast<std::size_t>(which);
        if (tried_[i]) return faces_[i];
        tried_[i] = true;
        const FaceFile& file = panelFaces()[which];
        if (file.empty() || !openLibrary()) return nullptr;
        if (FT_New_Face(library_, file.path.c_str(), file.index, &faces_[i]) != 0) {
            faces_[i] = nullptr;
            static bool told[2] = {};
            if (!told[i]) report::warning("FreeType cannot read the font file " + file.path);
            told[i] = true;
        }
        return faces_[i];
    }

    // The face at `size`, as cairo sets it: the em in 26.6 pixels.
    FT_Face sized(PanelFace which, long size) {
        FT_Face f = face(which);
        const auto i = static_cast<std::size_t>(which);
        if (f != nullptr && sizes_[i] != size) {
            const auto em = static_cast<FT_F26Dot6>(static_cast<double>(size) / kUnit * 64.0 + 0.5);
            if (FT_Set_Char_Size(f, em, em, 0, 0) != 0) return nullptr;
            sizes_[i] = size;
        }
        return f;
    }

private:
    bool openLibrary() {
        if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        return library_ != nullptr;
    }

    FT_Library library_ = nullptr;
    FT_Face faces_[2] = {};
    bool tried_[2] = {};
    long sizes_[2] = {};
};

// A character at a size: its advance, which face draws it (none: a box),
// and once drawn its mask.
struct Cell {
    long advance = 0;
    bool inFace = false;
    PanelFace drawnBy = PanelFace::Song;
    FT_UInt glyph = 0;
    bool masked = false;
    GlyphMask mask;
};

struct LineMetrics {
    long ascent = 0;
    long descent = 0;
};

// Bits of a FreeType mono bitmap row (the leftmost pixel in the top bit of
// each byte) as pixman's a1 words.
std::uint32_t reversedBits(std::uint32_t byte) {
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1u) << (7 - bit);
    return reversed;
}

void packRow(const unsigned char* row, int width, std::uint32_t* words) {
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < bytes; ++i) {
        if constexpr (std::endian::native == std::endian::little) {
            words[i / 4] |= reversedBits(row[i]) << (8 * (i % 4));
        } else {
            words[i / 4] |= std::uint32_t{row[i]} << (24 - 8 * (i % 4));
        }
    }
}

GlyphMask emptyMask(int width, int height) {
    GlyphMask mask;
    mask.width = width;
    mask.height = height;
    mask.stride = (width + 31) / 32 * 4;
    mask.bits.assign(static_cast<std::size_t>(mask.stride / 4) * height, 0);
    return mask;
}

void setBit(GlyphMask& mask, int x, int y) {
    std::uint32_t& word = mask.bits[static_cast<std::size_t>(y) * (mask.stride / 4) + x / 32];
    word |= std::endian::native == std::endian::little ? 1u << (x % 32) : 0x80000000u >> (x % 32);
}

// The glyph unhinted and without antialiasing, as cairo renders it with
// the panel's font options.
GlyphMask renderGlyph(FT_Face face, FT_UInt glyph) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_MONOCHROME) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        return {};
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphMask mask = emptyMask(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    mask.left = face->glyph->bitmap_left;
    mask.top = face->glyph->bitmap_top;
    for (int y = 0; y < mask.height; ++y) {
        packRow(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, mask.width,
                mask.bits.data() + static_cast<std::size_t>(y) * (mask.stride / 4));
    }
    return mask;
}

// The box that stands for a character no face has: its outline, a pixel
// inside the character's cell.
GlyphMask boxMask(int width, int ascent, int height) {
    GlyphMask mask = emptyMask(width, height);
    mask.top = ascent;
    const int right = width - 2;
    const int bottom = height - 2;
    for (int y = 1; y <= bottom; ++y) {
        for (int x = 1; x <= right; ++x) {
            if (y == 1 || y == bottom || x == 1 || x == right) setBit(mask, x, y);
        }
    }
    return mask;
}

class GlyphCache {
public:
    void startAgainIfFull() {
        if (cells_.size() <= kMostCells) return;
        cells_.clear();
        metrics_.clear();
    }

    // The panel's faces share their metrics; a line takes its font's.
    const LineMetrics& metrics(PanelFace face, long size, OpenFaces& open) {
        auto [at, added] = metrics_.try_emplace({face, size});
        if (!added) return at->second;
        FT_Face f = open.face(face);
        if (f == nullptr) f = open.face(otherFace(face));
        // Without either face, the panel's faces' figures.
        long ascender = 900;
        long descender = -123;
        long unitsPerEm = 1024;
        if (f != nullptr && f->units_per_EM != 0) {
            unitsPerEm = f->units_per_EM;
            ascender = f->ascender;
            descender = f->descender;
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
            if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7)) != 0) {
                ascender = os2->sTypoAscender;
                descender = os2->sTypoDescender;
            }
        }
        at->second.ascent = ceilToPixels(emScale(ascender, size, unitsPerEm));
        at->second.descent = ceilToPixels(-emScale(descender, size, unitsPerEm));
        return at->second;
    }

    Cell& cell(PanelFace face, long size, char32_t cp, OpenFaces& open) {
        auto [at, added] = cells_.try_emplace({face, size, cp});
        Cell& c = at->second;
        if (!added) return c;
        for (PanelFace candidate : {face, otherFace(face)}) {
            FT_Face f = open.face(candidate);
            FT_UInt glyph = f != nullptr ? FT_Get_Char_Index(f, cp) : 0;
            FT_Fixed units = 0;
            if (glyph == 0 || FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &units) != 0) continue;
            c.inFace = true;
            c.drawnBy = candidate;
            c.glyph = glyph;
            c.advance = roundToPixels(emScale(units, size, f->units_per_EM));
            return c;
        }
        c.advance = roundToPixels(size / 2);
        return c;
    }

    const GlyphMask& mask(Cell& c, long size, const LineMetrics& line, OpenFaces& open) {
        if (c.masked) return c.mask;
        c.masked = true;
        if (!c.inFace) {
            c.mask = boxMask(static_cast<int>(c.advance), static_cast<int>(line.ascent),
                             static_cast<int>(line.ascent + line.descent));
        } else if (FT_Face f = open.sized(c.drawnBy, size)) {
            c.mask = renderGlyph(f, c.glyph);
        }
        return c.mask;
    }

private:
    std::map<std::pair<PanelFace, long>, LineMetrics> metrics_;
    std::map<std::tuple<PanelFace, long, char32_t>, Cell> cells_;
};

GlyphCache& glyphCache() {
    static GlyphCache cache;
    return cache;
}

// The size pango asks for: the em in whole 1/1024 pixels.
long unitSize(const forms::Font& font, double scale) { return std::lround(pixelSize(font) * scale * kUnit); }

}  // namespace

double pixelSize(const forms::Font& font) { return static_cast<double>(font.sizePoints) * 4.0 / 3.0; }

TextLine layoutLine(std::string_view utf8, const forms::Font& font, double scale, bool withGlyphs) {
    GlyphCache& cache = glyphCache();
    cache.startAgainIfFull();
    OpenFaces open;
    const PanelFace face = panelFaceFor(font.family);
    const long size = unitSize(font, scale);
    const LineMetrics& metrics = cache.metrics(face, size, open);
    TextLine line;
    line.ascent = static_cast<int>(metrics.ascent);
    line.height = static_cast<int>(metrics.ascent + metrics.descent);
    if (withGlyphs) line.glyphs.reserve(utf8.size());
    long x = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        Cell& c = cache.cell(face, size, nextCodepoint(utf8, at), open);
        if (withGlyphs) line.glyphs.push_back({static_cast<int>(x), &cache.mask(c, size, metrics, open)});
        x += c.advance;
    }
    line.width = static_cast<int>(x);
    return line;
}

LayoutFaces layoutFaces(std::string_view utf8, const forms::Font& font) {
    GlyphCache& cache = glyphCache();
    cache.startAgainIfFull();
    OpenFaces open;
    const PanelFace face = panelFaceFor(font.family);
    const long size = unitSize(font, 1.0);
    LayoutFaces faces;
    const Cell* previous = nullptr;
    for (std::size_t at = 0; at < utf8.size();) {
        const Cell& c = cache.cell(face, size, nextCodepoint(utf8, at), open);
        if (!c.inFace) {
            ++faces.missingGlyphs;
        } else if (previous == nullptr || previous->drawnBy != c.drawnBy) {
            FT_Face f = open.face(c.drawnBy);
            faces.families.emplace_back(f != nullptr && f->family_name != nullptr ? f->family_name : "");
        }
        if (c.inFace) previous = &c;
    }
    return faces;
}

forms::TextExtent FreeTypeTextMeasurer::measure(std::string_view utf8, const forms::Font& font) {
    TextLine line = layoutLine(utf8, font);
    return {line.width, line.height};
}

void FreeTypeTextMeasurer::warmUp() {
    measure("确定加锁状态", forms::Font{});
    posix::releaseFreedHeap();
}

}  // namespace kestavo::cairo_backend
