#pragma once

#include <string>

#include "platform/posix/instance_lock.h"
#include "platform/wayland/connection.h"

namespace kestavo::wayland {

// The one Kestavo of a Wayland display: a lock file beside the display's
// socket ($XDG_RUNTIME_DIR/kestavo-$WAYLAND_DISPLAY.lock), held while the
// program runs. It records whether the program holds the session lock of
// the compositor it talks to, so that a Kestavo started after one that
// died locked can tell that the session stays locked for nobody.
class DisplayInstance {
public:
    explicit DisplayInstance(const Connection& connection);

    // No other Kestavo runs on this display.
    bool first() const { return lock_.taken(); }
    // The Kestavo before this one died holding this compositor's lock.
    bool sessionLeftLocked() const { return leftLocked_; }
    // Another Kestavo runs and holds a lock now, or is taking one.
    bool otherHoldsLock() const;
    // Another Kestavo runs and holds this compositor's session lock now,
    // which stays whatever becomes of that program.
    bool otherHoldsSessionLock() const;
    void sessionLockHeld(bool held);
    // Whether this program holds the session lock of the compositor it
    // talks to, as last told: a connection lost leaves the lock, and this,
    // as they were.
    bool holdsSessionLock() const { return sessionLockHeld_; }
    // A connection made again: a compositor started anew holds no lock of
    // this program's.
    void follow(const Connection& connection);
    // A lock is wanted or not, for another Kestavo to see; a session lock
    // that holds says more.
    void lockWanted(bool wanted);

    static std::string lockFilePath();
    // Where the Kestavo of this display hears a session locker's request.
    static std::string requestSocketPath();

private:
    std::string compositor_;  // the compositor's process, as "PID START"
    posix::InstanceLock lock_;
    bool leftLocked_ = false;
    bool sessionLockHeld_ = false;
    bool lockWanted_ = false;
};

}  // namespace kestavo::wayland
