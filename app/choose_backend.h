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

// kestavo hands the panel to the program of the backend chosen,
// kestavo-wayland or kestavo-x11, which links that backend's libraries
// alone: it runs in this process's place, with its arguments and
// environment, before anything is shown, grabbed or forked. Where that
// program is missing it returns, and the backend runs in this one. Run as
// that program, it only takes kestavo's name.
void runBackendProgram(const BackendChoice& choice, char** argv);

// Shows the panel on the chosen display until the program ends; returns
// its exit status.
int runPanel(const BackendChoice& choice, const SessionOptions& session, LockHandover& handover);

}  // namespace kestavo
