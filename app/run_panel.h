#pragma once

#include <stdexcept>

#include "app/lock_handover.h"

namespace kestavo {

// There is no display to show the panel on, or it would not let us in.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the panel on the X display, or on the Wayland compositor, until it
// ends; returns the exit status. Throws NoDisplayError when there is no
// display to run on. A session locker's lock tells `handover` once it holds.
int runPanelOnDisplay(const SessionOptions& session, LockHandover& handover);
int runPanelOnWayland(const SessionOptions& session, LockHandover& handover);

}  // namespace kestavo
