#pragma once

#include <string_view>

namespace kestavo {

// What happened to the lock, as the record of attempts keeps it. An event
// carries nothing of the password, not even its length.
enum class LockEvent {
    Locked,
    WrongPassword,          // an unlock attempt that failed
    Unlocked,
    EmergencyExitLocked,    // the lock released without the password
    EmergencyExitUnlocked,
};

// The record of attempts: each lock, each failed unlock attempt, each
// unlock and the emergency exit, written where the user can look later
// (the system log on a desktop, a list in tests); the log adds the time.
// Writing never fails the lock: a log that cannot write drops the event.
class AttemptLog {
public:
    virtual ~AttemptLog() = default;
    virtual void write(LockEvent event) noexcept = 0;
};

// The words every platform's log writes for an event.
std::string_view describe(LockEvent event);

// Whether an event answers "did someone try while I was away?": a failed
// attempt, or a lock ended without the password. Logs mark these as
// notices or warnings, the rest as information.
bool isNotable(LockEvent event);

}  // namespace kestavo
