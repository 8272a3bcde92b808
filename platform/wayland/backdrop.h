#pragma once

#include <wayland-client.h>

#include "platform/forms/color.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/form_surface.h"
#include "platform/wayland/shm_buffers.h"

struct wp_viewport;

namespace kestavo::wayland {

// A surface that covers the output in one colour but for a small
// rectangle of a window's pixels, as the locked form is: the surface shows
// a small patch of that colour stretched over it, and a subsurface shows
// the window's pixels within the rectangle (none, if it is empty). Memory
// stays at the rectangle's size, not the output's.
class Backdrop {
public:
    Backdrop(Connection& connection, wl_surface* surface, forms::Color background);
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // The surface's size, which the pixel is stretched to.
    void resize(int width, int height);
    // The rectangle of the window that is more than its background, and
    // where the window's top-left stands on the surface.
    void setContent(const forms::PixelRect& rect, SurfacePoint windowOrigin);
    void markDirty(const forms::PixelRect& windowRect) { buffers_.markDirty(windowRect); }
    bool dirty() const { return buffers_.dirty() || !stretched_; }
    // The window's part is painted at the surface's scale.
    void setScale(const SurfaceScale& scale) { buffers_.setScale(scale.factor(), scale.fractional()); }
    // Paints what is dirty and commits the surface with it.
    void flush(const ShmBuffers::PaintFn& paint);
    // Paints the window's part before the surface may commit (before the
    // compositor sizes it): the part's commit waits for the surface's.
    void paintAhead(const ShmBuffers::PaintFn& paint);

private:
    wl_surface* surface_;
    wp_viewport* viewport_;
    wl_buffer* patch_ = nullptr;
    wl_surface* content_;
    wl_subsurface* subsurface_;
    ShmBuffers buffers_;
    forms::PixelRect rect_{};
    SurfacePoint windowOrigin_{};
    int width_ = 0;
    int height_ = 0;
    bool stretched_ = false;
    bool moved_ = false;
};

}  // namespace kestavo::wayland
