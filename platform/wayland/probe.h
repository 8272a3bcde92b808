#pragma once

namespace kestavo::wayland {

enum class CompositorOffer {
    Unreachable,   // no compositor answers on $WAYLAND_DISPLAY
    Silent,        // something accepts there, and says nothing for 2 s
    NoLayerShell,  // it answers, without what the native backend needs
    LayerShell,
};

// What the compositor on $WAYLAND_DISPLAY offers the native backend.
// Connects and disconnects again, within about 2 s.
CompositorOffer probeCompositor();

}  // namespace kestavo::wayland
