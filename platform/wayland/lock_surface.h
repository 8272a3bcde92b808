#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "platform/forms/color.h"
#include "platform/wayland/backdrop.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/form_surface.h"
#include "platform/wayland/shm_buffers.h"

struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;

namespace kestavo::wayland {

// What the session lock shows on one output: the form's grey over all of
// it and, on the output the form is on, the form's window where it is more
// than grey. The compositor sizes it exactly; each size is acknowledged
// with the commit that brings a buffer of it, so that no other commit
// (the cursor's, the about box's) can meet a size not yet painted.
class LockSurface final : public FormSurface {
public:
    LockSurface(Connection& connection, ext_session_lock_v1* lock, const Output& output, forms::Color background);
    ~LockSurface() override;
    LockSurface(const LockSurface&) = delete;
    LockSurface& operator=(const LockSurface&) = delete;

    std::uint32_t outputName() const { return outputName_; }
    // The window's rectangle that is more than grey, and where the
    // window's top-left stands on the output; empty shows grey alone.
    void showWindow(const forms::PixelRect& content, SurfacePoint windowOrigin);

    wl_surface* surface() const override { return surface_; }
    SurfacePoint origin() const override { return {}; }
    SurfacePoint requestedOrigin() const override { return {}; }
    // A buffer of the compositor's size is on it.
    bool shown() const override { return painted_; }
    const SurfaceScale& scale() const override { return scale_; }
    // Its output, described anew: its integer scale may have changed.
    void followOutput(const Output* output) { scale_.followOutput(output); }
    void markDirty(const forms::PixelRect& windowRect) override;
    void flushPaint(const ShmBuffers::PaintFn& paint) override;

    // The lock surface's event.
    void configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height);

private:
    void applyScale();

    Connection& connection_;
    std::uint32_t outputName_;
    forms::Color background_;
    wl_surface* surface_;
    ext_session_lock_surface_v1* lockSurface_;
    SurfaceScale scale_;
    // With the viewporter a stretched patch of grey and the window's part;
    // without it, buffers of the output's size.
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<ShmBuffers> buffers_;
    forms::PixelRect content_{};
    SurfacePoint windowOrigin_{};
    std::uint32_t pendingSerial_ = 0;
    bool configurePending_ = false;
    int width_ = 0;
    int height_ = 0;
    bool painted_ = false;
};

}  // namespace kestavo::wayland
