#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

#include "platform/wayland/connection.h"

struct wp_fractional_scale_v1;

namespace kestavo::wayland {

// The scale a surface's buffers should have: the compositor's preferred
// scale for it where it offers wp_fractional_scale_v1 (1.5, say, shown
// through a viewport), else the integer scale of the output it is on
// (through wl_surface.set_buffer_scale), which also stands until the
// preferred one is told. Subsurfaces take their parent's.
class SurfaceScale {
public:
    SurfaceScale(Connection& connection, wl_surface* surface);
    ~SurfaceScale();
    SurfaceScale(const SurfaceScale&) = delete;
    SurfaceScale& operator=(const SurfaceScale&) = delete;

    double factor() const;
    // Buffers go through a viewport rather than a buffer scale.
    bool fractional() const { return fractional_ != nullptr; }
    // The output whose integer scale counts when there is no fractional one.
    void followOutput(const Output* output);
    // Told when factor() changes.
    std::function<void()> onChanged;

    // The fractional scale's event, in 120ths.
    void preferred(std::uint32_t scale120);

private:
    void changed(double before);

    wp_fractional_scale_v1* fractional_ = nullptr;
    std::uint32_t scale120_ = 0;  // none told yet
    int outputScale_ = 1;
};

}  // namespace kestavo::wayland
