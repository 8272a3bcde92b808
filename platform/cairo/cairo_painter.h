#pragma once

#include <cstdint>
#include <vector>

#include "platform/cairo/pixel_scale.h"
#include "platform/forms/painter.h"

typedef union pixman_image pixman_image_t;

namespace kestavo::cairo_backend {

// Pixels to paint into: `height` rows of `width` 32-bit 0xAARRGGBB words,
// `stride` bytes apart; with `alpha` premultiplied, without it the top byte
// is unused (cairo's ARGB32 and RGB24). The memory is borrowed.
struct PixelBuffer {
    void* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
};

// The forms runtime's painter over a pixel buffer, in cairo's model of
// image drawing and with the rasteriser cairo's image surfaces use,
// pixman, so that it draws the pixels cairo drew without linking cairo
// (whose library brings fontconfig with it). Coordinates are window
// pixels, drawn at `scale`: each rectangle on whole device pixels,
// pictures stretched to their device size by the runtime's one rule, text
// laid out at the device's pixel size so that it stays crisp;
// measurements stay in window pixels.
class CairoPainter final : public forms::Painter {
public:
    explicit CairoPainter(const PixelBuffer& target, PixelScale scale = PixelScale());

    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;
    ~CairoPainter() override;

    // Where window pixel (0, 0) lies in the buffer, in device pixels: a
    // buffer may hold a tile or a part of the window. Clips already pushed
    // stay where they were.
    void setOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }

    void pushClip(const forms::PixelRect& rect) override;
    void popClip() override;
    void fillRect(const forms::PixelRect& rect, forms::Color color) override;
    void line(int x1, int y1, int x2, int y2, forms::Color color) override;
    void drawPicture(const forms::Picture& picture, const forms::PixelRect& dest) override;
    void drawText(std::string_view utf8, const forms::Font& font, forms::Color color, int x,
                  int y) override;
    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;

private:
    // A rectangle in window pixels as device pixels of the buffer.
    forms::PixelRect device(const forms::PixelRect& rect) const;
    forms::PixelRect clip() const { return clips_.back(); }
    void fillDevice(const forms::PixelRect& rect, forms::Color color);

    pixman_image_t* target_;
    PixelScale scale_;
    int originX_ = 0;
    int originY_ = 0;
    // The clip in force and, below it, those it was pushed over; in the
    // buffer's device pixels, the whole buffer at the bottom.
    std::vector<forms::PixelRect> clips_;
};

}  // namespace kestavo::cairo_backend
