#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/font.h"
#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

// The em height in pixels for a face size in points, at 96 pixels per inch
// as the forms runtime sees the screen: 9 pt is 12 px, 14.25 pt is 19 px.
double pixelSize(const forms::Font& font);

// A glyph's pixels as a one-bit mask, `left` right of its origin and `top`
// above the baseline. Rows are `stride` bytes apart (a multiple of 4), and
// the bits lie in 32-bit words as pixman's a1 format reads them.
struct GlyphMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint32_t> bits;
};

// A line of text laid out at a device's size: each glyph's origin on the
// baseline, right of the line's start, and the line's logical box in whole
// device pixels, its baseline `ascent` below its top.
struct TextLine {
    struct Glyph {
        int x = 0;
        const GlyphMask* mask = nullptr;
    };
    int width = 0;
    int ascent = 0;
    int height = 0;
    std::vector<Glyph> glyphs;  // only when asked for
};

// `utf8` as one line in `font`, its pixel size times `scale`, drawn from
// the panel's faces with FreeType: one glyph per character, advances and
// line metrics rounded to whole pixels as pango rounds them for these
// faces, so that the panel looks as it did when pango drew it. A character
// neither face has, or a byte that is no UTF-8, shows as a box. The
// glyphs, asked for to draw them, stay valid until the next layout.
//
// Only the glyphs' advances and masks are kept between layouts; FreeType
// and the face files are opened when a layout meets a glyph it has not
// seen, and closed again before it returns.
TextLine layoutLine(std::string_view utf8, const forms::Font& font, double scale = 1.0, bool withGlyphs = false);

struct LayoutFaces {
    std::vector<std::string> families;  // the face of each run, in order
    int missingGlyphs = 0;              // characters no face has, drawn as boxes
};
// What draws `utf8` in `font`: for checking the font mapping, and for logs
// when a caption shows boxes.
LayoutFaces layoutFaces(std::string_view utf8, const forms::Font& font);

// Measures captions as CairoPainter lays them out, without a surface to
// draw on: for logic that sizes labels before anything is painted.
class FreeTypeTextMeasurer final : public forms::TextMeasurer {
public:
    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;
    // The Chinese of the locked state and of a message box loads its
    // glyphs on first use: once the panel is on screen, before the first
    // key, rather than between Enter and the lock taking hold. Then the
    // freed heap of starting up goes back to the system.
    void warmUp() override;
    LayoutFaces faces(std::string_view utf8, const forms::Font& font) { return layoutFaces(utf8, font); }
};

}  // namespace kestavo::cairo_backend
