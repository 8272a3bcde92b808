#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cairo/cairo_painter.h"
#include "platform/forms/color.h"

namespace kestavo::cairo_backend {

enum class CanvasFormat {
    Rgb24,   // opaque, as a window's back buffer
    Argb32,  // with alpha, premultiplied
};

// An in-memory image of width x height window pixels with a painter on
// it: a back buffer to copy to a window, and what pixel tests draw into. At
// a scale it holds that many more device pixels, which width(), height()
// and pixel() count. A new canvas is black (and, with alpha, transparent).
class ImageCanvas {
public:
    ImageCanvas(int width, int height, CanvasFormat format = CanvasFormat::Rgb24, PixelScale scale = PixelScale());

    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    CairoPainter& painter() { return *painter_; }
    // Rows of width() 32-bit pixels, stride() bytes apart.
    std::uint32_t* data() { return pixels_.data(); }
    int stride() const { return width_ * static_cast<int>(sizeof(std::uint32_t)); }

    // Throws std::runtime_error naming the path and the cause.
    void savePng(const std::string& path) const;

    // The colour at (x, y) as &H00BBGGRR; with alpha that is the pixel over
    // black. Throws std::out_of_range outside the image.
    forms::Color pixel(int x, int y) const;

private:
    int width_;
    int height_;
    bool alpha_;
    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<CairoPainter> painter_;
};

}  // namespace kestavo::cairo_backend
