#pragma once

#include <wayland-client.h>

#include "platform/forms/tooltip.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/form_surface.h"
#include "platform/wayland/shm_buffers.h"

namespace kestavo::wayland {

// The runtime's tip in a surface of its own beside the pointer: a
// subsurface of the form's surface (its layer surface, or the lock surface
// while the session is locked), so that it lies above the form, and above
// the form's sibling surfaces of the overlay layer, as the message box does.
// It may reach beyond the parent's edges: the compositors show all of it.
// Its input region is empty, so the pointer and its buttons go to what lies
// beneath, and a subsurface never takes the keyboard focus. Painted once, at
// the parent's scale.
class TooltipSurface {
public:
    // At `rect`, in the first output's pixels, above `parent`, whose
    // top-left lies at `parentOrigin`.
    TooltipSurface(Connection& connection, const forms::Tooltip& tip, const forms::PixelRect& rect, wl_surface* parent,
                   SurfacePoint parentOrigin, const SurfaceScale& parentScale);
    ~TooltipSurface();
    TooltipSurface(const TooltipSurface&) = delete;
    TooltipSurface& operator=(const TooltipSurface&) = delete;

private:
    wl_surface* surface_;
    wl_subsurface* subsurface_;
    ShmBuffers buffers_;
};

}  // namespace kestavo::wayland
