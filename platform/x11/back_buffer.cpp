#include "platform/x11/back_buffer.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace kestavo::x11 {

BackBuffer::BackBuffer(Display* display, Window window)
    : display_(display),
      window_(window),
      gc_(XCreateGC(display, window, 0, nullptr)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTile, kTile)),
      cr_(cairo_create(surface_)),
      painter_(std::make_unique<cairo_backend::CairoPainter>(cr_)) {
    // A cairo RGB24 pixel is a native 32-bit 0x00RRGGBB: the layout of a
    // 24-bit TrueColor ZPixmap with 32 bits per pixel.
    image_ = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 24, ZPixmap, 0,
                          reinterpret_cast<char*>(cairo_image_surface_get_data(surface_)), kTile, kTile, 32,
                          cairo_image_surface_get_stride(surface_));
}

BackBuffer::~BackBuffer() {
    image_->data = nullptr;  // cairo owns the pixels
    XDestroyImage(image_);
    painter_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    XFreeGC(display_, gc_);
}

void BackBuffer::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void BackBuffer::markDirty(const forms::PixelRect& r) { dirty_ = forms::united(dirty_, r); }

void BackBuffer::flush(const PaintFn& paint) {
    int left = std::max(0, dirty_.x);
    int top = std::max(0, dirty_.y);
    int right = std::min(width_, dirty_.right());
    int bottom = std::min(height_, dirty_.bottom());
    dirty_ = {};
    for (int y = top; y < bottom; y += kTile) {
        for (int x = left; x < right; x += kTile) {
            forms::PixelRect tile{x, y, std::min(kTile, right - x), std::min(kTile, bottom - y)};
            cairo_identity_matrix(cr_);
            cairo_translate(cr_, -x, -y);
            paint(*painter_, tile);
            cairo_surface_flush(surface_);
            XPutImage(display_, window_, gc_, image_, 0, 0, x, y, static_cast<unsigned>(tile.width),
                      static_cast<unsigned>(tile.height));
        }
    }
}

}  // namespace kestavo::x11
