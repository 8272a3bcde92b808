#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/posix/close_signals.h"
#include "platform/posix/lock_request.h"
#include "platform/x11/connection.h"

namespace kestavo::x11 {

// What a second Kestavo on a display says to the one that owns it, as
// ClientMessages to the window that owns the display's selection, and what
// the owner answers. Any client of the display can send such a message:
// a request can only make an unlocked panel lock, and a box let above the
// panel counts only while the panel is unlocked.

// The lock the owner holds, as it records it on that window.
enum class OwnerLock { Unlocked, Wanted, Held };
void recordOwnerLock(Connection& connection, bool wanted, bool held);
OwnerLock ownerLock(Connection& connection);
// Held, and the keyboard is grabbed indeed: a record that any client could
// have written is not enough.
bool ownerHoldsLock(Connection& connection);
// A PropertyNotify of `owner` (selected by the caller) that says its lock is over.
bool ownerLockOver(Connection& connection, const XEvent& event, Window owner);

// "Lock now, with the login password": sent by `kestavo --locked`.
struct LockRequest {
    Window asker;  // where the answer goes
    bool exitChord;
};
std::optional<LockRequest> lockRequestIn(Connection& connection, const XClientMessageEvent& message);
// Told once: no refusal when the lock holds, else why it cannot.
void answerLockRequest(Connection& connection, Window asker, const std::optional<std::string>& refusal);

// Asks the owner to lock and waits for its answer, a close signal or the
// end of `limitMs`.
posix::AskedLock askOwnerToLock(Connection& connection, bool exitChord, posix::CloseSignals& signals, int limitMs);

// "This box of mine may lie above your panel": sent by a second Kestavo
// before it maps its box.
void announceBox(Connection& connection, Window box);
std::optional<Window> boxAnnounced(Connection& connection, const XClientMessageEvent& message);

// The window that owns the display's selection, None if nobody does.
Window displayOwner(Connection& connection);

}  // namespace kestavo::x11
