#include "app/choose_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/wayland/probe.h"

int runPanelOnDisplay();
int runPanelOnWayland();

namespace kestavo {

BackendChoice chooseBackend(const std::string& forced) {
    if (forced == "wayland") return {Backend::Wayland, {}};
    if (forced == "x11") return {Backend::X11, {}};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') return {Backend::X11, {}};
    if (wayland::compositorOffersLayerShell()) return {Backend::Wayland, {}};
    return {Backend::X11,
            "the Wayland compositor offers no layer shell: running through Xwayland, where the lock holds "
            "against X programs only"};
}

int runPanel(const BackendChoice& choice) {
    if (!choice.warning.empty()) std::fprintf(stderr, "kestavo: warning: %s\n", choice.warning.c_str());
    return choice.backend == Backend::Wayland ? runPanelOnWayland() : runPanelOnDisplay();
}

}  // namespace kestavo
