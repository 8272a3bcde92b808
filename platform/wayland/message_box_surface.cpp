#include "platform/wayland/message_box_surface.h"

#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {

MessageBoxSurface::MessageBoxSurface(Connection& connection, forms::TextMeasurer& measurer,
                                     const forms::MessageBoxRequest& request)
    : view_(measurer, request),
      layer_(connection, "kestavo", ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, connection.firstOutput()) {
    const Output* output = connection.firstOutput();
    int outputWidth = output != nullptr ? output->width() : view_.width();
    int outputHeight = output != nullptr ? output->height() : view_.height();
    layer_.place({(outputWidth - view_.width()) / 2, (outputHeight - view_.height()) / 2, view_.width(), view_.height()});
    layer_.setKeyboard(KeyboardFocus::Exclusive);
    layer_.commitState();
}

void MessageBoxSurface::pointerButton(double x, double y, bool pressed) {
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    layer_.buffers().markDirty(pressed ? view_.press(px, py) : view_.release(px, py));
}

void MessageBoxSurface::flushPaint() {
    layer_.flushPaint([this](forms::Painter& painter, const forms::PixelRect& rect) { view_.paint(painter, rect); });
}

}  // namespace kestavo::wayland
