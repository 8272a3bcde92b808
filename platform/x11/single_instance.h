#pragma once

#include "platform/forms/application.h"
#include "platform/posix/close_signals.h"
#include "platform/x11/connection.h"

namespace kestavo::x11 {

// One kestavo per X display: the selection KESTAVO_S<screen>, owned by a
// window of ours while the program runs. The server frees it with the
// connection, however the program ends. False if another program owns it.
bool claimDisplay(Connection& connection);

// The selection, KESTAVO_S<screen>.
Atom displaySelection(Connection& connection);

// The message box of a program that cannot go on, on its own: it returns
// when the user dismisses it (Enter, Esc or OK), or when a close signal
// comes (it holds no lock, so nothing refuses). The Kestavo that owns the
// display is told of it first, so that its unlocked panel lets it lie
// above; while that one locks, the box waits under the lock and comes to
// the top again once the lock is over.
void showAlone(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
               posix::CloseSignals& signals);

}  // namespace kestavo::x11
