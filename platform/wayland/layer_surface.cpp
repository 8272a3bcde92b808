#include "platform/wayland/layer_surface.h"

#include <algorithm>

#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {
namespace {

constexpr std::uint32_t kAllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
constexpr std::uint32_t kTopLeft = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;

LayerSurface& of(void* data) { return *static_cast<LayerSurface*>(data); }

void onConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    of(data).configure(serial, width, height);
}
void onClosed(void* data, zwlr_layer_surface_v1*) { of(data).close(); }

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = onConfigure,
    .closed = onClosed,
};

void onConfirmed(void* data, wl_callback* callback, std::uint32_t) { of(data).confirmed(callback); }

const wl_callback_listener kSyncListener = {
    .done = onConfirmed,
};

}  // namespace

std::uint32_t keyboardInteractivity(KeyboardFocus focus, std::uint32_t layerShellVersion) {
    switch (focus) {
    case KeyboardFocus::Exclusive: return ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    case KeyboardFocus::OnDemand:
        // Before on-demand focus existed, exclusive was the only way to keys.
        return layerShellVersion >= 4 ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                      : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    case KeyboardFocus::None: break;
    }
    return ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
}

// The listeners and the scale's callback keep `this`, so the object must stay at its address. A
// null output leaves the choice to the compositor.
LayerSurface::LayerSurface(Connection& connection, const char* nameSpace, std::uint32_t layer, const Output* output)
    : connection_(connection),
      surface_(wl_compositor_create_surface(connection.compositor())),
      layer_(zwlr_layer_shell_v1_get_layer_surface(connection.layerShell(), surface_,
                                                   output != nullptr ? output->output() : nullptr, layer, nameSpace)),
      buffers_(connection),
      scale_(connection, surface_),
      layerNumber_(layer) {
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    // Set before followOutput(), so that a change reported during that call would reach the
    // buffers.
    scale_.onChanged = [this] { applyScale(); };
    scale_.followOutput(output);
    // Relative to the whole output, whatever panels another program keeps.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
}

LayerSurface::~LayerSurface() {
    // Syncs not yet answered carry this object as their data; destroying them keeps a late answer
    // from reaching it after its end.
    for (const Pending& pending : unconfirmed_) wl_callback_destroy(pending.callback);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
}

void LayerSurface::applyScale() {
    buffers_.setScale(scale_.factor(), scale_.fractional());
    if (backdrop_ != nullptr) backdrop_->setScale(scale_);
}

void LayerSurface::place(const forms::PixelRect& rect) {
    // Coming off the cover needs a commit even for the same rectangle, because the anchors,
    // margins and size all change.
    if (!covering_ && rect == rect_) return;
    covering_ = false;
    rect_ = rect;
    stateChanged_ = true;
}

void LayerSurface::cover(const forms::PixelRect& content, forms::Color background) {
    // Kept for configure(), which makes the backdrop only once the cover's size is known.
    content_ = content;
    background_ = background;
    if (backdrop_ != nullptr) backdrop_->setContent(content, {});
    // Already covering, the surface keeps its anchors and size, so new content needs no new commit
    // of its state.
    if (covering_) return;
    covering_ = true;
    stateChanged_ = true;
}

void LayerSurface::markDirty(const forms::PixelRect& windowRect) {
    if (backdrop_ != nullptr) {
        backdrop_->markDirty(windowRect);
    } else {
        buffers_.markDirty(windowRect);
    }
}

void LayerSurface::setKeyboard(KeyboardFocus focus) {
    if (focus == keyboard_) return;
    keyboard_ = focus;
    keyboardChanged_ = true;
    stateChanged_ = true;
}

void LayerSurface::setLayer(std::uint32_t layer) {
    // Sending a request that the bound version lacks is a protocol error, so there the surface
    // stays on the layer it was made on.
    if (layer == layerNumber_ || zwlr_layer_surface_v1_get_version(layer_) < ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION) {
        return;
    }
    layerNumber_ = layer;
    zwlr_layer_surface_v1_set_layer(layer_, layer);
    // The new layer takes effect only with a commit, which this makes commitState() send.
    stateChanged_ = true;
}

void LayerSurface::commitState() {
    if (!stateChanged_) return;
    stateChanged_ = false;
    if (covering_) {
        zwlr_layer_surface_v1_set_anchor(layer_, kAllEdges);
        zwlr_layer_surface_v1_set_margin(layer_, 0, 0, 0, 0);
        zwlr_layer_surface_v1_set_size(layer_, 0, 0);
        requested_ = {};
    } else {
        zwlr_layer_surface_v1_set_anchor(layer_, kTopLeft);
        zwlr_layer_surface_v1_set_margin(layer_, rect_.y, 0, 0, rect_.x);
        zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(std::max(1, rect_.width)),
                                       static_cast<std::uint32_t>(std::max(1, rect_.height)));
        requested_ = {rect_.x, rect_.y};
    }
    // Sent only when it changes: labwc and sway 1.10 take the keyboard
    // from an on-demand surface whenever it is sent again.
    if (keyboardChanged_) {
        keyboardChanged_ = false;
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer_, keyboardInteractivity(keyboard_, connection_.layerShellVersion()));
    }
    wl_surface_commit(surface_);
    // The compositor places the surface at this commit; the sync's answer
    // follows every event sent before it, the configure for it too.
    wl_callback* callback = wl_display_sync(connection_.display());
    wl_callback_add_listener(callback, &kSyncListener, this);
    unconfirmed_.push_back({callback, requested_, covering_});
}

// Syncs are answered in the order sent.
void LayerSurface::confirmed(wl_callback* callback) {
    while (!unconfirmed_.empty()) {
        Pending pending = unconfirmed_.front();
        unconfirmed_.pop_front();
        wl_callback_destroy(pending.callback);
        confirmed_ = pending.origin;
        coverConfirmed_ = pending.covering;
        if (pending.callback == callback) break;
    }
}

void LayerSurface::configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    // Zero leaves the size to us: the one asked for.
    int w = width != 0 ? static_cast<int>(width) : rect_.width;
    int h = height != 0 ? static_cast<int>(height) : rect_.height;
    configured_ = true;
    bool backdropPossible = connection_.viewporter() != nullptr && connection_.subcompositor() != nullptr;
    if (covering_ && backdropPossible) {
        if (backdrop_ == nullptr) {
            // A surface has one viewport: the backdrop's while it shows.
            buffers_.leaveSurface();
            backdrop_ = std::make_unique<Backdrop>(connection_, surface_, background_);
            backdrop_->setScale(scale_);
        }
        backdrop_->resize(w, h);
        backdrop_->setContent(content_, {});
        return;
    }
    // A configure for the size the surface had before it was moved off
    // the output's cover: the backdrop stays until the one for the move.
    if (backdrop_ != nullptr && !(w == rect_.width && h == rect_.height)) return;
    if (backdrop_ != nullptr) {
        backdrop_.reset();
        buffers_.markAllDirty();
    }
    buffers_.resize(w, h);
}

void LayerSurface::flushPaint(const ShmBuffers::PaintFn& paint) {
    // Attaching a buffer before the first configure is a protocol error.
    if (!configured_ || closed_) return;
    if (backdrop_ != nullptr) {
        backdrop_->flush(paint);
    } else {
        buffers_.flush(surface_, paint);
    }
}

}  // namespace kestavo::wayland
