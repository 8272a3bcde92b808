#pragma once

#include <wayland-client.h>

#include "platform/dialogs/message_box_view.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/shm_buffers.h"

namespace kestavo::wayland {

// The about box on Wayland: a second surface, stacked above the panel as
// its subsurface (a compositor may stack a newer layer surface below an
// older one), centred on the output. The panel keeps the keyboard focus;
// its keys come here while the box is up.
class MessageBoxSurface {
public:
    MessageBoxSurface(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
                      wl_surface* parent, SurfacePoint parentOrigin);
    ~MessageBoxSurface();
    MessageBoxSurface(const MessageBoxSurface&) = delete;
    MessageBoxSurface& operator=(const MessageBoxSurface&) = delete;

    wl_surface* surface() const { return surface_; }
    // The box's rectangle on the output.
    const forms::PixelRect& rect() const { return rect_; }
    bool dismissed() const { return view_.dismissed(); }

    // A button at (x, y) of the box's own pixels.
    void pointerButton(double x, double y, bool pressed);
    void key(std::int16_t keyCode) { view_.key(keyCode); }
    void dismiss() { view_.dismiss(); }
    void flushPaint();

private:
    dialogs::MessageBoxView view_;
    wl_surface* parent_;
    wl_surface* surface_;
    wl_subsurface* subsurface_;
    ShmBuffers buffers_;
    forms::PixelRect rect_;
};

}  // namespace kestavo::wayland
