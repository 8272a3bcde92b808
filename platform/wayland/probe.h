#pragma once

namespace kestavo::wayland {

enum class CompositorOffer {
    Unreachable,   // no compositor answers on $WAYLAND_DISPLAY
    NoLayerShell,  // it answers, without what the native backend needs
    LayerShell,
};

// What the compositor on $WAYLAND_DISPLAY offers the native backend.
// Connects and disconnects again.
CompositorOffer probeCompositor();

}  // namespace kestavo::wayland
