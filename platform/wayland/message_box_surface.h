#pragma once

#include <wayland-client.h>

#include "platform/dialogs/message_box_view.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/shm_buffers.h"

namespace kestavo::wayland {

// The about box on Wayland: a second surface, stacked above the form's
// surface as its subsurface (a compositor may stack a newer layer surface
// below an older one), centred on the output. The form keeps the keyboard
// focus; its keys come here while the box is up. When the form moves to
// another surface (the session locks or unlocks) the box goes with it.
class MessageBoxSurface {
public:
    MessageBoxSurface(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
                      wl_surface* parent, SurfacePoint parentOrigin, const SurfaceScale& parentScale);
    ~MessageBoxSurface();
    MessageBoxSurface(const MessageBoxSurface&) = delete;
    MessageBoxSurface& operator=(const MessageBoxSurface&) = delete;

    wl_surface* surface() const { return surface_; }
    wl_surface* parent() const { return parent_; }
    // Stacks the box above another surface whose top-left is at `origin`.
    void reparent(wl_surface* parent, SurfacePoint origin, const SurfaceScale& scale);
    // The box's rectangle on the output.
    const forms::PixelRect& rect() const { return rect_; }
    bool dismissed() const { return view_.dismissed(); }

    // A button at (x, y) of the box's own pixels.
    void pointerButton(double x, double y, bool pressed);
    void key(std::int16_t keyCode) { view_.key(keyCode); }
    void dismiss() { view_.dismiss(); }
    void flushPaint();

private:
    void attachTo(wl_surface* parent, SurfacePoint origin);

    Connection& connection_;
    dialogs::MessageBoxView view_;
    wl_surface* parent_;
    wl_surface* surface_;
    wl_subsurface* subsurface_ = nullptr;
    ShmBuffers buffers_;
    forms::PixelRect rect_;
};

}  // namespace kestavo::wayland
