/*
 * Shows a message box as a subsurface of a parent surface and paints its view into shared-memory
 * buffers. The box's place on the output is fixed at construction; attaching to a parent turns it
 * into an offset from that parent. Pointer input changes the view and marks dirty what it returns,
 * which flushPaint then draws.
 */
#include "platform/wayland/message_box_surface.h"

namespace kestavo::wayland {

MessageBoxSurface::MessageBoxSurface(Connection& connection, forms::TextMeasurer& measurer,
                                     const forms::MessageBoxRequest& request, wl_surface* parent,
                                     SurfacePoint parentOrigin, const SurfaceScale& parentScale)
    : connection_(connection),
      view_(measurer, request),
      parent_(parent),
      surface_(wl_compositor_create_surface(connection.compositor())),
      buffers_(connection) {
    const Output* output = connection.firstOutput();
    // With no output known the box's own size stands in, which puts it at (0, 0). On a 1920x1080
    // output a 400x200 box gets its corner at (760, 440).
    int outputWidth = output != nullptr ? output->width() : view_.width();
    int outputHeight = output != nullptr ? output->height() : view_.height();
    rect_ = {(outputWidth - view_.width()) / 2, (outputHeight - view_.height()) / 2, view_.width(), view_.height()};
    attachTo(parent, parentOrigin);
    buffers_.setScale(parentScale.factor(), parentScale.fractional());
    buffers_.resize(view_.width(), view_.height());
    flushPaint();
    // The place and the stacking come with the parent's commit.
    wl_surface_commit(parent_);
}

MessageBoxSurface::~MessageBoxSurface() {
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
    wl_surface_commit(parent_);
}

void MessageBoxSurface::attachTo(wl_surface* parent, SurfacePoint origin) {
    parent_ = parent;
    subsurface_ = wl_subcompositor_get_subsurface(connection_.subcompositor(), surface_, parent);
    // Desynchronised, the box's repaints show on its own commits without waiting for the parent's.
    wl_subsurface_set_desync(subsurface_);
    wl_subsurface_set_position(subsurface_, rect_.x - origin.x, rect_.y - origin.y);
}

// The old parent must still exist here, as it gets a commit after the subsurface goes.
void MessageBoxSurface::reparent(wl_surface* parent, SurfacePoint origin, const SurfaceScale& scale) {
    if (parent == parent_) return;
    wl_subsurface_destroy(subsurface_);
    wl_surface_commit(parent_);
    attachTo(parent, origin);
    buffers_.setScale(scale.factor(), scale.fractional());
    flushPaint();
    // The box shows with the new parent's commit.
    wl_surface_commit(parent_);
}

void MessageBoxSurface::pointerButton(double x, double y, bool pressed) {
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    buffers_.markDirty(pressed ? view_.press(px, py) : view_.release(px, py));
}

void MessageBoxSurface::flushPaint() {
    buffers_.flush(surface_, [this](forms::Painter& painter, const forms::PixelRect& rect) { view_.paint(painter, rect); });
}

}  // namespace kestavo::wayland
