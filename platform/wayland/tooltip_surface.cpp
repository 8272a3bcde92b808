#include "platform/wayland/tooltip_surface.h"

namespace kestavo::wayland {

TooltipSurface::TooltipSurface(Connection& connection, const forms::Tooltip& tip, const forms::PixelRect& rect,
                               wl_surface* parent, SurfacePoint parentOrigin, const SurfaceScale& parentScale)
    : surface_(wl_compositor_create_surface(connection.compositor())),
      subsurface_(wl_subcompositor_get_subsurface(connection.subcompositor(), surface_, parent)),
      buffers_(connection) {
    wl_subsurface_set_desync(subsurface_);
    wl_subsurface_set_position(subsurface_, rect.x - parentOrigin.x, rect.y - parentOrigin.y);
    wl_region* nothing = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    buffers_.setScale(parentScale.factor(), parentScale.fractional());
    buffers_.resize(rect.width, rect.height);
    buffers_.flush(surface_, [&tip](forms::Painter& painter, const forms::PixelRect&) { tip.paint(painter, 0, 0); });
    // The place and the stacking come with the parent's commit.
    wl_surface_commit(parent);
}

// A destroyed subsurface is unmapped at once, without the parent's commit:
// the parent may be going too.
TooltipSurface::~TooltipSurface() {
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
}

}  // namespace kestavo::wayland
