#pragma once

namespace kestavo::wayland {

// Whether the compositor on $WAYLAND_DISPLAY answers and offers layer
// shell, which the native backend needs. Connects and disconnects again.
bool compositorOffersLayerShell();

}  // namespace kestavo::wayland
