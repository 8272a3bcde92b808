#include "app/choose_backend.h"

#include <cstdlib>

#include "app/run_panel.h"
#include "platform/wayland/display_socket.h"
#include "platform/wayland/probe.h"
#include "platform/wayland/timed_roundtrip.h"

namespace kestavo {

BackendChoice chooseBackend(const std::string& forced) {
    if (forced == "wayland") return {Backend::Wayland, {}};
    if (forced == "x11") return {Backend::X11, {}};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') return {Backend::X11, {}};
    switch (wayland::probeCompositor()) {
    case wayland::CompositorOffer::LayerShell: return {Backend::Wayland, {}};
    case wayland::CompositorOffer::NoLayerShell:
        return {Backend::X11,
                "the Wayland compositor offers no layer shell: only Xwayland can serve, and the lock then holds "
                "against X programs only"};
    case wayland::CompositorOffer::Silent:
        return {Backend::X11, "the Wayland compositor at " + wayland::displaySocketPath() + " did not answer within " +
                                  std::to_string(wayland::kAnswerLimitMs / 1000) +
                                  " s: trying X11; under Xwayland the lock holds against X programs only"};
    case wayland::CompositorOffer::Unreachable: break;
    }
    return {Backend::X11, "no Wayland compositor answers at " + wayland::displaySocketPath() +
                              ": trying X11; under Xwayland the lock holds against X programs only"};
}

int runPanel(const BackendChoice& choice, const SessionOptions& session, LockHandover& handover) {
    return choice.backend == Backend::Wayland ? runPanelOnWayland(session, handover)
                                              : runPanelOnDisplay(session, handover);
}

}  // namespace kestavo
