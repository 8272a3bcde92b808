#include "platform/wayland/probe.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

#include "platform/wayland/display_socket.h"
#include "platform/wayland/ignored_event.h"
#include "platform/wayland/timed_roundtrip.h"

namespace kestavo::wayland {
namespace {

void onGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}

const wl_registry_listener kListener = {
    .global = onGlobal,
    .global_remove = ignored,
};

}  // namespace

CompositorOffer probeCompositor() {
    routeLibraryLog();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return CompositorOffer::Unreachable;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &offered);
    Roundtrip answer = roundtripWhileAnswered(display, -1);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (answer == Roundtrip::Silent) return CompositorOffer::Silent;
    if (answer != Roundtrip::Done) return CompositorOffer::Unreachable;
    return offered ? CompositorOffer::LayerShell : CompositorOffer::NoLayerShell;
}

}  // namespace kestavo::wayland
