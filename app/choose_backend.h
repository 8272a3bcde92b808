#pragma once

#include <string>

#include "app/lock_handover.h"

namespace kestavo {

enum class Backend { Wayland, X11 };

// Which display the panel runs on: forced by --backend ("wayland" or
// "x11"), else Wayland when $WAYLAND_DISPLAY names a compositor that
// offers layer shell, else X11. `warning` says what the choice costs.
struct BackendChoice {
    Backend backend = Backend::X11;
    std::string warning;
};
BackendChoice chooseBackend(const std::string& forced);

// Shows the panel on the chosen display until the program ends; returns
// its exit status.
int runPanel(const BackendChoice& choice, const SessionOptions& session, LockHandover& handover);

}  // namespace kestavo
