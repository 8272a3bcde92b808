#include "platform/wayland/surface_scale.h"

#include "fractional-scale-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

void onPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    static_cast<SurfaceScale*>(data)->preferred(scale);
}

const wp_fractional_scale_v1_listener kListener = {
    .preferred_scale = onPreferredScale,
};

}  // namespace

SurfaceScale::SurfaceScale(Connection& connection, wl_surface* surface) {
    if (connection.fractionalScales() == nullptr || connection.viewporter() == nullptr) return;
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractionalScales(), surface);
    wp_fractional_scale_v1_add_listener(fractional_, &kListener, this);
}

SurfaceScale::~SurfaceScale() {
    if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
}

double SurfaceScale::factor() const {
    if (fractional_ != nullptr && scale120_ > 0) return scale120_ / 120.0;
    return outputScale_;
}

void SurfaceScale::followOutput(const Output* output) {
    double before = factor();
    outputScale_ = output != nullptr ? output->scale() : 1;
    changed(before);
}

void SurfaceScale::preferred(std::uint32_t scale120) {
    double before = factor();
    scale120_ = scale120 > 0 ? scale120 : 120;
    changed(before);
}

void SurfaceScale::changed(double before) {
    if (factor() != before && onChanged) onChanged();
}

}  // namespace kestavo::wayland
