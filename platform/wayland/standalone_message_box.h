#pragma once

#include <string>

#include "platform/posix/close_signals.h"
#include "platform/wayland/connection.h"

namespace kestavo::wayland {

// A message box for a program that shows no window of its own: an overlay
// layer surface high on the first output, titled "Kestavo", that waits
// until OK is clicked, Enter, Esc or Space typed on it, or a close signal
// comes. Returns at once if the compositor has no output to show it on.
void showStandaloneMessageBox(Connection& connection, posix::CloseSignals& signals, const std::string& prompt);

}  // namespace kestavo::wayland
