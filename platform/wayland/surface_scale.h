#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

#include "platform/wayland/connection.h"

struct wp_fractional_scale_v1;

namespace kestavo::wayland {

// The scale a surface's buffers should have: the compositor's preferred
// scale for it where it offers wp_fractional_scale_v1 (1.5, say, shown
// through a viewport), else the device scale of the output it is on, which
// also stands until the preferred one is told. A compositor without the
// fractional protocol (sway 1.7) tells a fractional output's scale as the
// next integer and shrinks buffers of that scale onto the output, losing
// thin strokes; with a viewporter the buffers hold the output's real
// device pixels instead, shown one to one. Without one, the integer scale
// goes through wl_surface.set_buffer_scale. Subsurfaces take their parent's.
class SurfaceScale {
public:
    SurfaceScale(Connection& connection, wl_surface* surface);
    ~SurfaceScale();
    SurfaceScale(const SurfaceScale&) = delete;
    SurfaceScale& operator=(const SurfaceScale&) = delete;

    double factor() const;
    // Buffers go through a viewport rather than a buffer scale: the scale
    // may be fractional.
    bool fractional() const;
    // The output whose integer scale counts when there is no fractional one.
    void followOutput(const Output* output);
    // Told when factor() changes.
    std::function<void()> onChanged;

    // The fractional scale's event, in 120ths.
    void preferred(std::uint32_t scale120);

private:
    void changed(double before);

    bool viewports_;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::uint32_t scale120_ = 0;  // none told yet
    double outputScale_ = 1;
};

}  // namespace kestavo::wayland
