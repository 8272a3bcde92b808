/*
 * Gives each lock event its fixed log wording and picks out the notable ones; neither function
 * keeps state.
 */
#include "core/attempt_log.h"

namespace kestavo {

std::string_view describe(LockEvent event) {
    switch (event) {
    case LockEvent::Locked: return "locked";
    case LockEvent::WrongPassword: return "unlock refused: wrong password";
    case LockEvent::Unlocked: return "unlocked with the password";
    case LockEvent::EmergencyExitLocked: return "emergency exit: the lock was released without the password";
    case LockEvent::EmergencyExitUnlocked: return "emergency exit while unlocked";
    }
    // Only a value outside the enum gets here; leaving out a default case lets compilers warn
    // about an unhandled enumerator.
    return "unknown event";
}

bool isNotable(LockEvent event) {
    return event == LockEvent::WrongPassword || event == LockEvent::EmergencyExitLocked;
}

}  // namespace kestavo
