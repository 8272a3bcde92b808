#include "platform/cairo/cairo_painter.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/cairo/text_layout.h"
#include "platform/forms/picture_stretch.h"

namespace kestavo::cairo_backend {

namespace {

struct ImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using ImagePtr = std::unique_ptr<pixman_image_t, ImageUnref>;

forms::PixelRect intersection(const forms::PixelRect& a, const forms::PixelRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right());
    const int bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// An opaque colour as cairo hands it to pixman: 8 bits widened to 16.
pixman_color_t pixmanColor(forms::Color color) {
    auto widen = [](std::uint8_t channel) { return static_cast<std::uint16_t>(channel * 257); };
    return {widen(forms::redOf(color)), widen(forms::greenOf(color)), widen(forms::blueOf(color)), 0xFFFF};
}

// Source, mask and destination meet where `dest` lies inside `clip`;
// `source` is where dest's top-left corner reads from.
void composite(pixman_image_t* source, pixman_image_t* mask, pixman_image_t* target, const forms::PixelRect& dest,
               const forms::PixelRect& clip, int sourceX, int sourceY) {
    const forms::PixelRect shown = intersection(dest, clip);
    if (shown.empty()) return;
    const int dx = shown.x - dest.x;
    const int dy = shown.y - dest.y;
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target, sourceX + dx, sourceY + dy, dx, dy, shown.x,
                             shown.y, shown.width, shown.height);
}

}  // namespace

CairoPainter::CairoPainter(const PixelBuffer& target, PixelScale scale)
    : target_(pixman_image_create_bits(target.alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, target.width, target.height,
                                       static_cast<std::uint32_t*>(target.data), target.stride)),
      scale_(scale),
      clips_{{0, 0, target.width, target.height}} {}

CairoPainter::~CairoPainter() { pixman_image_unref(target_); }

forms::PixelRect CairoPainter::device(const forms::PixelRect& rect) const {
    forms::PixelRect r = scale_.rect(rect);
    return {r.x + originX_, r.y + originY_, r.width, r.height};
}

void CairoPainter::pushClip(const forms::PixelRect& rect) {
    clips_.push_back(rect.empty() ? forms::PixelRect{} : intersection(device(rect), clip()));
}

void CairoPainter::popClip() {
    if (clips_.size() > 1) clips_.pop_back();
}

void CairoPainter::fillDevice(const forms::PixelRect& rect, forms::Color color) {
    const forms::PixelRect shown = intersection(rect, clip());
    if (shown.empty()) return;
    const pixman_color_t fill = pixmanColor(color);
    const pixman_box32_t box{shown.x, shown.y, shown.right(), shown.bottom()};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &fill, 1, &box);
}

void CairoPainter::fillRect(const forms::PixelRect& rect, forms::Color color) {
    if (!rect.empty()) fillDevice(device(rect), color);
}

// A Bresenham line from (x1, y1) towards (x2, y2), leaving out the end
// point as the runtime's Line does.
void CairoPainter::line(int x1, int y1, int x2, int y2, forms::Color color) {
    if (y1 == y2) {
        fillRect({std::min(x1, x2 + 1), y1, std::abs(x2 - x1), 1}, color);
        return;
    }
    if (x1 == x2) {
        fillRect({x1, std::min(y1, y2 + 1), 1, std::abs(y2 - y1)}, color);
        return;
    }
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        fillRect({x, y, 1, 1}, color);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

// A stretched picture, and any picture at a scale, is resized to its
// device size by the runtime's rule first, then drawn pixel for pixel.
void CairoPainter::drawPicture(const forms::Picture& picture, const forms::PixelRect& box) {
    if (picture.empty() || box.empty() ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
        return;
    }
    const forms::PixelRect dest = device(box);
    forms::Picture stretched;
    const forms::Picture* shown = &picture;
    if (dest.width != picture.width || dest.height != picture.height) {
        stretched = forms::stretchPicture(picture, dest.width, dest.height);
        shown = &stretched;
    }
    // pixman only reads a source image.
    ImagePtr source{pixman_image_create_bits(PIXMAN_a8r8g8b8, shown->width, shown->height,
                                             const_cast<std::uint32_t*>(shown->pixels.data()),
                                             shown->width * static_cast<int>(sizeof(std::uint32_t)))};
    composite(source.get(), nullptr, target_, dest, clip(), 0, 0);
}

// Each glyph's mask stamps the colour onto the buffer, its origin on the
// baseline at whole device pixels.
void CairoPainter::drawText(std::string_view utf8, const forms::Font& font, forms::Color color, int x, int y) {
    if (utf8.empty()) return;
    const TextLine text = layoutLine(utf8, font, scale_.factor(), true);
    const pixman_color_t ink = pixmanColor(color);
    ImagePtr source{pixman_image_create_solid_fill(&ink)};
    const int left = scale_.edge(x) + originX_;
    const int baseline = scale_.edge(y) + originY_ + text.ascent;
    for (const TextLine::Glyph& glyph : text.glyphs) {
        const GlyphMask& m = *glyph.mask;
        if (m.width == 0 || m.height == 0) continue;
        // pixman only reads a mask.
        ImagePtr mask{pixman_image_create_bits(PIXMAN_a1, m.width, m.height, const_cast<std::uint32_t*>(m.bits.data()),
                                               m.stride)};
        composite(source.get(), mask.get(), target_, {left + glyph.x + m.left, baseline - m.top, m.width, m.height},
                  clip(), 0, 0);
    }
}

forms::TextExtent CairoPainter::measure(std::string_view utf8, const forms::Font& font) {
    const TextLine text = layoutLine(utf8, font);
    return {text.width, text.height};
}

}  // namespace kestavo::cairo_backend
