#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <deque>

#include <memory>

#include "platform/wayland/backdrop.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/form_surface.h"
#include "platform/wayland/shm_buffers.h"

struct zwlr_layer_surface_v1;

namespace kestavo::wayland {

enum class KeyboardFocus { None, OnDemand, Exclusive };

// The layer shell's keyboard interactivity that asks for `focus`.
std::uint32_t keyboardInteractivity(KeyboardFocus focus, std::uint32_t layerShellVersion);

// A surface of the layer shell: there is no global position on Wayland,
// so a rectangle of the output is the top-left anchor with margins, and
// the whole output is all four anchors. Role state set here goes to the
// compositor with commitState(); its configure sizes the buffers. Covering
// the output, it shows a backdrop where the compositor can stretch one
// pixel, so that only the window's content needs buffers of its own.
class LayerSurface final : public FormSurface {
public:
    LayerSurface(Connection& connection, const char* nameSpace, std::uint32_t layer, const Output* output);
    ~LayerSurface() override;
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    wl_surface* surface() const override { return surface_; }

    void place(const forms::PixelRect& rect);
    // Covers the output; outside `content` the window shows `background`.
    void cover(const forms::PixelRect& content, forms::Color background);
    bool covering() const { return covering_; }
    void markDirty(const forms::PixelRect& windowRect) override;
    void setKeyboard(KeyboardFocus focus);
    void setLayer(std::uint32_t layer);
    // Sends the role state that changed, with a commit.
    void commitState();
    void flushPaint(const ShmBuffers::PaintFn& paint) override;
    // Something is still to be painted.
    bool dirty() const { return backdrop_ != nullptr ? backdrop_->dirty() : buffers_.dirty(); }
    // The output covered as the compositor answered the cover, and painted.
    bool coverShown() const { return covering_ && coverConfirmed_ && configured_ && !dirty(); }

    bool configured() const { return configured_; }
    // The compositor took the surface away (its output went, say).
    bool closed() const { return closed_; }
    bool shown() const override { return configured_ && !closed_; }
    const SurfaceScale& scale() const override { return scale_; }
    // The output whose integer scale counts where there is no fractional one.
    void followOutput(const Output* output) { scale_.followOutput(output); }
    // A move counts once the compositor confirms it.
    SurfacePoint origin() const override { return confirmed_; }
    SurfacePoint requestedOrigin() const override { return requested_; }

    // The layer surface's and a sync callback's events.
    void configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void close() { closed_ = true; }
    void confirmed(wl_callback* callback);

private:
    void applyScale();

    Connection& connection_;
    wl_surface* surface_;
    zwlr_layer_surface_v1* layer_;
    ShmBuffers buffers_;
    SurfaceScale scale_;
    std::unique_ptr<Backdrop> backdrop_;
    std::uint32_t layerNumber_;
    bool covering_ = false;
    forms::PixelRect content_{};
    forms::Color background_ = 0;
    forms::PixelRect rect_{};
    KeyboardFocus keyboard_ = KeyboardFocus::None;
    bool keyboardChanged_ = true;
    bool stateChanged_ = true;
    bool configured_ = false;
    bool closed_ = false;
    SurfacePoint requested_{};
    SurfacePoint confirmed_{};
    // Whether the state that the compositor confirmed last covers the output.
    bool coverConfirmed_ = false;
    struct Pending {
        wl_callback* callback;
        SurfacePoint origin;
        bool covering;
    };
    std::deque<Pending> unconfirmed_;
};

}  // namespace kestavo::wayland
