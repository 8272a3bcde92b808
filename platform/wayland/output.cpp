#include "platform/wayland/output.h"

#include <algorithm>
#include <cmath>

#include "platform/wayland/ignored_event.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

// Version 3 sends wl_output.done after the logical size, as for the rest.
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kXdgOutputVersion = 3;

Output& of(void* data) { return *static_cast<Output*>(data); }

void onGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                const char*, const char*, std::int32_t transform) {
    of(data).geometry(transform);
}
void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    of(data).mode(flags, width, height);
}
void onDone(void* data, wl_output*) { of(data).done(); }
void onScale(void* data, wl_output*, std::int32_t factor) { of(data).scaled(factor); }

const wl_output_listener kOutputListener = {
    .geometry = onGeometry,
    .mode = onMode,
    .done = onDone,
    .scale = onScale,
    .name = ignored,
    .description = ignored,
};

void onLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    of(data).logicalSize(width, height);
}
// Before version 3 the description ends here rather than at wl_output.done.
void onXdgDone(void* data, zxdg_output_v1* xdg) {
    if (zxdg_output_v1_get_version(xdg) < 3) of(data).done();
}

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = ignored,
    .logical_size = onLogicalSize,
    .done = onXdgDone,
    .name = ignored,
    .description = ignored,
};

// A quarter turn, flipped or not, swaps width and height; a half turn does not.
bool rotated(std::int32_t transform) {
    return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
           transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

}  // namespace

// Binding above the version the compositor advertises is a protocol error, hence the minimum. The
// listener keeps `this`, so the object must stay at its address.
Output::Output(wl_registry* registry, std::uint32_t name, std::uint32_t version)
    : name_(name),
      output_(static_cast<wl_output*>(
          wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion)))) {
    wl_output_add_listener(output_, &kOutputListener, this);
}

Output::~Output() {
    if (xdgOutput_ != nullptr) zxdg_output_v1_destroy(xdgOutput_);
    // The release request exists from version 3; on an older bind only the client's proxy can be
    // destroyed.
    if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output_);
    } else {
        wl_output_destroy(output_);
    }
}

void Output::describeLogically(zxdg_output_manager_v1* manager) {
    // Repeated calls are harmless: a second xdg-output is not made, and without a manager the
    // mode's size stays in use.
    if (manager == nullptr || xdgOutput_ != nullptr) return;
    xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(manager, output_);
    zxdg_output_v1_add_listener(xdgOutput_, &kXdgOutputListener, this);
}

// A 3840x2160 mode turned by 90 degrees at scale 2 is 2160 / 2 = 1080 wide and 3840 / 2 = 1920
// high.
int Output::width() const {
    if (logicalWidth_ > 0) return logicalWidth_;
    return (rotated(transform_) ? modeHeight_ : modeWidth_) / scale_;
}

int Output::height() const {
    if (logicalHeight_ > 0) return logicalHeight_;
    return (rotated(transform_) ? modeWidth_ : modeHeight_) / scale_;
}

double Output::deviceScale() const {
    if (logicalWidth_ <= 0 || !described()) return scale_;
    int across = rotated(transform_) ? modeHeight_ : modeWidth_;
    long in120ths = std::lround(120.0 * across / logicalWidth_);
    return in120ths > 0 ? static_cast<double>(in120ths) / 120 : scale_;
}

void Output::mode(std::uint32_t flags, std::int32_t width, std::int32_t height) {
    // An output may list modes it is not using; those must not replace the current one.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    modeWidth_ = width;
    modeHeight_ = height;
}

// The scale is a divisor in width() and height(), so it is kept at 1 or more.
void Output::scaled(std::int32_t factor) { scale_ = std::max(1, factor); }

void Output::logicalSize(std::int32_t width, std::int32_t height) {
    logicalWidth_ = width;
    logicalHeight_ = height;
}

void Output::done() {
    if (onDescribed) onDescribed();
}

}  // namespace kestavo::wayland
