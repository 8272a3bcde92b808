#include "platform/cairo/image_canvas.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kestavo::cairo_backend {

namespace {

cairo_surface_t* newSurface(int width, int height, CanvasFormat format) {
    const cairo_format_t cairoFormat =
        format == CanvasFormat::Argb32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* surface = cairo_image_surface_create(cairoFormat, width, height);
    if (const cairo_status_t status = cairo_surface_status(surface);
        status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error(std::string("cannot create a ") + std::to_string(width) + "x" +
                                 std::to_string(height) +
                                 " image: " + cairo_status_to_string(status));
    }
    return surface;
}

}  // namespace

ImageCanvas::ImageCanvas(int width, int height, CanvasFormat format)
    : width_(width),
      height_(height),
      surface_(newSurface(width, height, format)),
      cr_(cairo_create(surface_)),
      painter_(std::make_unique<CairoPainter>(cr_)) {}

ImageCanvas::~ImageCanvas() {
    painter_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void ImageCanvas::savePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write PNG '" + path +
                                 "': " + cairo_status_to_string(status));
    }
}

forms::Color ImageCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the " + std::to_string(width_) + "x" +
                                std::to_string(height_) + " image");
    }
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) +
        static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t value = 0;
    std::memcpy(&value, row + static_cast<std::size_t>(x) * sizeof value, sizeof value);
    return forms::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value));
}

}  // namespace kestavo::cairo_backend
