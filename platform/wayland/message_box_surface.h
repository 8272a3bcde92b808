#pragma once

#include <memory>

#include "platform/dialogs/message_box_view.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"

namespace kestavo::wayland {

// The about box on Wayland: a second overlay surface, centred on the
// output above the panel, with the keyboard while it is up.
class MessageBoxSurface {
public:
    MessageBoxSurface(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request);

    wl_surface* surface() const { return layer_.surface(); }
    bool dismissed() const { return view_.dismissed(); }

    void pointerButton(double x, double y, bool pressed);
    void key(std::int16_t keyCode) { view_.key(keyCode); }
    void flushPaint();

private:
    dialogs::MessageBoxView view_;
    LayerSurface layer_;
};

}  // namespace kestavo::wayland
