// kestavo-wayland and kestavo-x11, the programs of one backend each, which
// kestavo runs in its place once it has chosen: they link that backend's
// libraries alone, and serve it whatever WAYLAND_DISPLAY says.
#include <sys/prctl.h>

#include <stdexcept>

#include "app/choose_backend.h"
#include "app/run_panel.h"

namespace kestavo {
namespace {

#if defined(KESTAVO_ONLY_WAYLAND)
constexpr Backend kServed = Backend::Wayland;
constexpr const char* kOther = "x11";
#elif defined(KESTAVO_ONLY_X11)
constexpr Backend kServed = Backend::X11;
constexpr const char* kOther = "wayland";
#else
#error "one_backend.cpp serves KESTAVO_ONLY_WAYLAND or KESTAVO_ONLY_X11"
#endif

}  // namespace

BackendChoice chooseBackend(const std::string& forced) {
    if (forced == kOther) {
        throw std::runtime_error("this program serves one backend only, not " + forced + ": run kestavo");
    }
    return {kServed, {}};
}

void runBackendProgram(const BackendChoice&, char**) {
    // This is that program. ps, pgrep and killall know the process by the
    // name the user started.
    prctl(PR_SET_NAME, "kestavo");
}

int runPanel(const BackendChoice&, const SessionOptions& session, LockHandover& handover) {
#if defined(KESTAVO_ONLY_WAYLAND)
    return runPanelOnWayland(session, handover);
#else
    return runPanelOnDisplay(session, handover);
#endif
}

}  // namespace kestavo
