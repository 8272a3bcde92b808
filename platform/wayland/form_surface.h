#pragma once

#include <wayland-client.h>

#include "platform/forms/painter.h"
#include "platform/wayland/shm_buffers.h"
#include "platform/wayland/surface_scale.h"

namespace kestavo::wayland {

struct SurfacePoint {
    int x = 0;
    int y = 0;
};

// A surface that shows the form's window: its layer surface, or while the
// session is locked the lock surface of the first output. Positions are
// the first output's pixels; rectangles of the window are its own.
class FormSurface {
public:
    virtual ~FormSurface() = default;

    virtual wl_surface* surface() const = 0;
    // Where the compositor had the surface's top-left when it sent the
    // events read so far, and where it is asked to be.
    virtual SurfacePoint origin() const = 0;
    virtual SurfacePoint requestedOrigin() const = 0;
    // Sized by the compositor, and not taken away since.
    virtual bool shown() const = 0;
    // The scale its buffers, and its subsurfaces', are painted at.
    virtual const SurfaceScale& scale() const = 0;
    // A rectangle of the window to paint again.
    virtual void markDirty(const forms::PixelRect& windowRect) = 0;
    // Paints what is dirty, once the compositor has sized the surface.
    virtual void flushPaint(const ShmBuffers::PaintFn& paint) = 0;
};

}  // namespace kestavo::wayland
