#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace kestavo::wayland {

// One output as the compositor describes it. Its size is what surfaces
// are laid out in: the logical size that xdg-output reports (after a
// fractional scale and a rotation), else the mode divided by the integer
// scale, turned as the transform says.
class Output {
public:
    Output(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::uint32_t name() const { return name_; }
    wl_output* output() const { return output_; }
    // A current mode has arrived.
    bool described() const { return modeWidth_ > 0 && modeHeight_ > 0; }
    int width() const;
    int height() const;
    // The integer scale the compositor asks buffers on it to have.
    int scale() const { return scale_; }
    // Device pixels per pixel of the layout, which may be fractional where
    // the integer scale is not the whole truth: the mode over the logical
    // size, to the 120th that the fractional scale protocol counts in; the
    // integer scale while no logical size is told.
    double deviceScale() const;

    // Asks xdg-output for the logical size, once a manager is bound.
    void describeLogically(zxdg_output_manager_v1* manager);
    // Called after each complete description.
    std::function<void()> onDescribed;

    // The output's events.
    void geometry(std::int32_t transform) { transform_ = transform; }
    void mode(std::uint32_t flags, std::int32_t width, std::int32_t height);
    void scaled(std::int32_t factor);
    void logicalSize(std::int32_t width, std::int32_t height);
    void done();

private:
    std::uint32_t name_;
    wl_output* output_;
    zxdg_output_v1* xdgOutput_ = nullptr;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
    int scale_ = 1;
    std::int32_t transform_ = WL_OUTPUT_TRANSFORM_NORMAL;
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
};

}  // namespace kestavo::wayland
