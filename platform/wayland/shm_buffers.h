#pragma once

#include <wayland-client.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/cairo/cairo_painter.h"
#include "platform/cairo/pixel_scale.h"

struct wp_viewport;

namespace kestavo::wayland {

class Connection;

// Two wl_shm buffers of a surface's size, painted in turn. A
// frame repaints what changed since the buffer was last shown (what is
// dirty now, and what the other buffer got meanwhile), and damages only
// what is dirty now. A buffer the compositor still reads is never touched.
// At a scale the buffers hold that many device pixels, shown at the
// surface's size by a buffer scale, or for a fractional one a viewport.
class ShmBuffers {
public:
    using PaintFn = std::function<void(forms::Painter& painter, const forms::PixelRect& rect)>;

    explicit ShmBuffers(Connection& connection);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // The surface's size; buffers of another size go once released.
    void resize(int width, int height);
    // Device pixels per pixel; a fractional scale goes through a viewport.
    void setScale(double factor, bool throughViewport);
    // Another user of the surface (a backdrop) takes its viewport: this
    // one's goes, and the scale is set anew at the next flush.
    void leaveSurface();
    // Where the surface's top-left lies in the window whose pixels it
    // shows: dirty rectangles and painting are in that window's pixels.
    void setOrigin(int x, int y);
    int width() const { return width_; }
    int height() const { return height_; }

    void markDirty(const forms::PixelRect& rect);
    void markAllDirty() { markDirty({originX_, originY_, width_, height_}); }
    bool dirty() const { return !dirty_.empty(); }

    // Paints into a free buffer, attaches it with its damage and commits.
    // Returns false, keeping the dirt, while the compositor holds both.
    bool flush(wl_surface* surface, const PaintFn& paint);

    struct Buffer;

private:
    Buffer* freeBuffer();
    int deviceWidth() const;
    int deviceHeight() const;
    void showAtScale(wl_surface* surface);

    Connection& connection_;
    cairo_backend::PixelScale scale_;
    bool throughViewport_ = false;
    bool scaleChanged_ = true;
    wp_viewport* viewport_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int originX_ = 0;
    int originY_ = 0;
    forms::PixelRect dirty_{};
    std::vector<std::unique_ptr<Buffer>> buffers_;
    // Buffers of an earlier size that the compositor still held.
    std::vector<std::unique_ptr<Buffer>> retired_;
};

}  // namespace kestavo::wayland
