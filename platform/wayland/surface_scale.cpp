#include "platform/wayland/surface_scale.h"

#include <cmath>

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

SurfaceScale::SurfaceScale(Connection& connection, wl_surface* surface)
    : viewports_(connection.viewporter() != nullptr) {
    if (connection.fractionalScales() == nullptr || !viewports_) return;
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractionalScales(), surface);
    wp_fractional_scale_v1_add_listener(fractional_, &kListener, this);
}

SurfaceScale::~SurfaceScale() {
    if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
}

double SurfaceScale::factor() const {
    // A told value of 180 gives 1.5.
    if (fractional_ != nullptr && scale120_ > 0) return scale120_ / 120.0;
    return outputScale_;
}

bool SurfaceScale::fractional() const {
    return fractional_ != nullptr || factor() != std::floor(factor());
}

void SurfaceScale::followOutput(const Output* output) {
    double before = factor();
    outputScale_ = 1;
    if (output != nullptr) outputScale_ = viewports_ ? output->deviceScale() : output->scale();
    changed(before);
}

void SurfaceScale::preferred(std::uint32_t scale120) {
    double before = factor();
    // Zero is kept for "none told yet", so a zero from outside counts as 120, a scale of 1.
    scale120_ = scale120 > 0 ? scale120 : 120;
    changed(before);
}

void SurfaceScale::changed(double before) {
    if (factor() != before && onChanged) onChanged();
}

}  // namespace kestavo::wayland
