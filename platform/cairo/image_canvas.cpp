#include "platform/cairo/image_canvas.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kestavo::cairo_backend {

namespace {

// Where a PNG goes, and the first error that writing it met: the system's
// (errno) or libpng's.
struct PngFile {
    std::FILE* file;
    int error = 0;
    char message[128] = "";
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngFile*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, out->file) == length) return;
    out->error = errno;
    png_error(png, "write error");
}

void flushData(png_structp) {}

[[noreturn]] void failed(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngFile*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", message);
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

// libpng reports errors by a long jump: nothing here has a destructor.
bool writePng(PngFile& out, int width, int height, bool alpha, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, failed, warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeData, flushData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A pixel as the PNG's bytes: red, green, blue and, with alpha, the alpha,
// the colour taken out of premultiplication as cairo takes it out.
void pngPixel(std::uint32_t pixel, bool alpha, std::vector<png_byte>& bytes) {
    const std::uint32_t a = pixel >> 24;
    for (int shift : {16, 8, 0}) {
        std::uint32_t channel = (pixel >> shift) & 0xFF;
        if (alpha) channel = a == 0 ? 0 : (channel * 255 + a / 2) / a;
        bytes.push_back(static_cast<png_byte>(channel));
    }
    if (alpha) bytes.push_back(static_cast<png_byte>(a));
}

}  // namespace

ImageCanvas::ImageCanvas(int width, int height, CanvasFormat format, PixelScale scale)
    : width_(scale.edge(width)),
      height_(scale.edge(height)),
      alpha_(format == CanvasFormat::Argb32) {
    if (width_ <= 0 || height_ <= 0 || width_ > 32767 || height_ > 32767) {
        throw std::runtime_error("cannot create a " + std::to_string(width_) + "x" + std::to_string(height_) +
                                 " image");
    }
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    painter_ = std::make_unique<CairoPainter>(PixelBuffer{pixels_.data(), width_, height_, stride(), alpha_}, scale);
}

// The file is opened here rather than by libpng, so a failure can name
// its cause (no such directory, a full disk) as the system reports it.
void ImageCanvas::savePng(const std::string& path) const {
    std::vector<png_byte> bytes;
    bytes.reserve(pixels_.size() * (alpha_ ? 4 : 3));
    for (std::uint32_t pixel : pixels_) pngPixel(pixel, alpha_, bytes);
    std::vector<png_bytep> rows;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * (alpha_ ? 4 : 3);
    for (int y = 0; y < height_; ++y) rows.push_back(bytes.data() + y * rowBytes);

    PngFile out{std::fopen(path.c_str(), "wb")};
    if (out.file == nullptr) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
    const bool written = writePng(out, width_, height_, alpha_, rows.data());
    if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno;
    if (out.error != 0) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(out.error));
    if (!written) throw std::runtime_error("cannot write '" + path + "': " + out.message);
}

forms::Color ImageCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the " + std::to_string(width_) + "x" +
                                std::to_string(height_) + " image");
    }
    const std::uint32_t value = pixels_[static_cast<std::size_t>(y) * width_ + x];
    return forms::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value));
}

}  // namespace kestavo::cairo_backend
