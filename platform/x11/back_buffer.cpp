#include "platform/x11/back_buffer.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/rect_difference.h"

namespace kestavo::x11 {
namespace {

// A tile's side in the form's pixels: at the scale, at least kTile window
// pixels.
int tileSide(const cairo_backend::PixelScale& scale) {
    return static_cast<int>(std::ceil(BackBuffer::kTile / scale.factor()));
}

// The form's pixels that cover a rectangle of window pixels.
forms::PixelRect formPixelsOver(const cairo_backend::PixelScale& scale, const forms::PixelRect& r) {
    if (scale.identity()) return r;
    auto down = [&](int pixels) { return static_cast<int>(std::floor(pixels / scale.factor())); };
    auto up = [&](int pixels) { return static_cast<int>(std::ceil(pixels / scale.factor())); };
    int left = down(r.x);
    int top = down(r.y);
    return {left, top, up(r.right()) - left, up(r.bottom()) - top};
}

}  // namespace

unsigned long pixelOf(forms::Color color) {
    return (static_cast<unsigned long>(forms::redOf(color)) << 16) |
           (static_cast<unsigned long>(forms::greenOf(color)) << 8) | forms::blueOf(color);
}

BackBuffer::BackBuffer(Display* display, Window window, cairo_backend::PixelScale scale)
    : display_(display),
      scale_(scale),
      target_(window),
      gc_(XCreateGC(display, window, 0, nullptr)),
      tile_(tileSide(scale), tileSide(scale), cairo_backend::CanvasFormat::Rgb24, scale) {
    // An RGB24 pixel is a native 32-bit 0x00RRGGBB: the layout of a 24-bit
    // TrueColor ZPixmap with 32 bits per pixel.
    image_ = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 24, ZPixmap, 0,
                          reinterpret_cast<char*>(tile_.data()), kTile, kTile, 32, tile_.stride());
}

BackBuffer::~BackBuffer() {
    image_->data = nullptr;  // the tile owns the pixels
    XDestroyImage(image_);
    XFreeGC(display_, gc_);
}

void BackBuffer::retarget(Window window, int originX, int originY) {
    // Moved within the same window: what we painted at the old place goes.
    if (window == target_) {
        backgroundSent_ = false;
        clear(painted_);
    }
    target_ = window;
    originX_ = originX;
    originY_ = originY;
    cleared();
}

void BackBuffer::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void BackBuffer::markDirty(const forms::PixelRect& formRect) {
    if (!formRect.empty()) dirty_ = forms::united(dirty_, scale_.rect(formRect));
}

void BackBuffer::exposed(const forms::PixelRect& targetRect, unsigned long serial) {
    if (serial < wholeSerial_) return;
    forms::PixelRect r{targetRect.x - originX_, targetRect.y - originY_, targetRect.width, targetRect.height};
    refill_ = forms::united(refill_, r);
}

void BackBuffer::cleared() {
    painted_ = {};
    refill_ = {};
    dirty_ = {0, 0, width_, height_};
}

// The server fills a cleared rectangle with the background; ours is said
// again first, in case another client changed it. (A width or height of 0
// would clear to the window's edge.)
void BackBuffer::clear(const forms::PixelRect& r) {
    if (r.empty()) return;
    if (!backgroundSent_) {
        XSetWindowBackground(display_, target_, background_);
        backgroundSent_ = true;
    }
    XClearArea(display_, target_, r.x + originX_, r.y + originY_, static_cast<unsigned>(r.width),
               static_cast<unsigned>(r.height), False);
}

void BackBuffer::flush(const PaintFn& paint, const forms::PixelRect& painted) {
    forms::PixelRect area = intersection(scale_.rect(painted), {0, 0, width_, height_});
    backgroundSent_ = false;
    for (const forms::PixelRect& r : difference(painted_, area)) clear(r);
    for (const forms::PixelRect& r : difference(refill_, area)) clear(r);
    forms::PixelRect draw = intersection(forms::united(dirty_, intersection(refill_, area)), area);
    dirty_ = refill_ = {};
    painted_ = area;
    if (draw == area) wholeSerial_ = NextRequest(display_);
    for (int y = draw.y; y < draw.bottom(); y += kTile) {
        for (int x = draw.x; x < draw.right(); x += kTile) {
            forms::PixelRect tile{x, y, std::min(kTile, draw.right() - x), std::min(kTile, draw.bottom() - y)};
            tile_.painter().setOrigin(-x, -y);
            paint(tile_.painter(), formPixelsOver(scale_, tile));
            XPutImage(display_, target_, gc_, image_, 0, 0, x + originX_, y + originY_,
                      static_cast<unsigned>(tile.width), static_cast<unsigned>(tile.height));
        }
    }
}

}  // namespace kestavo::x11
