/*
 * Holds a cairo image in device pixels and gives it back as a PNG or as single colours. The
 * constructor chains surface, context and painter, callers draw through the painter, and savePng
 * and pixel read the same surface after a flush, which completes any drawing cairo still holds
 * back.
 */
#include "platform/cairo/image_canvas.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kestavo::cairo_backend {

namespace {

cairo_surface_t* newSurface(int width, int height, CanvasFormat format) {
    const cairo_format_t cairoFormat =
        format == CanvasFormat::Argb32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* surface = cairo_image_surface_create(cairoFormat, width, height);
    // Cairo reports failure through the surface's status, not by a null pointer.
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

// Members initialise in the header's order and each uses earlier ones, so that order must stay. At
// scale 1.5, 101 window pixels make 151.5, hence 152 device pixels.
ImageCanvas::ImageCanvas(int width, int height, CanvasFormat format, PixelScale scale)
    : width_(scale.edge(width)),
      height_(scale.edge(height)),
      surface_(newSurface(width_, height_, format)),
      cr_(cairo_create(surface_)),
      painter_(std::make_unique<CairoPainter>(cr_, scale)) {}

// The painter borrows the context, so it goes while the context is still alive.
ImageCanvas::~ImageCanvas() {
    painter_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Where a PNG goes, and the first error that writing it met.
struct PngFile {
    std::FILE* file;
    int error = 0;
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<PngFile*>(closure);
    if (std::fwrite(data, 1, length, out->file) == length) return CAIRO_STATUS_SUCCESS;
    // Kept at once, because later calls may overwrite errno.
    out->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// The file is opened here rather than by cairo, so a failure can name its
// cause (no such directory, a full disk) as the system reports it.
void ImageCanvas::savePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    PngFile out{std::fopen(path.c_str(), "wb")};
    if (out.file == nullptr) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface_, writeToFile, &out);
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show here. An
    // error from the callback takes precedence.
    if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno;
    if (out.error != 0) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(out.error));
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write '" + path + "': " + cairo_status_to_string(status));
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
    // Each pixel is a native 32-bit word with red in bits 16 to 23. The top byte is dropped, so
    // premultiplied 0x80808080, half-transparent white, reads as mid grey.
    std::memcpy(&value, row + static_cast<std::size_t>(x) * sizeof value, sizeof value);
    return forms::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value));
}

}  // namespace kestavo::cairo_backend
