#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/color.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/lock_surface.h"

struct ext_session_lock_v1;

namespace kestavo::wayland {

// The session locked through ext-session-lock-v1: while it holds, the
// compositor shows nothing but our lock surfaces, one for every output
// (made with the request, and as outputs come), and gives input to
// them alone, its own shortcuts withheld too. If the program dies, the
// session stays locked. The lock goes only by unlock(): at once when the
// compositor has said locked, else as soon as it answers.
class SessionLock {
public:
    enum class State {
        Asked,    // lock sent, no answer yet
        Locked,   // the compositor said locked
        Refused,  // it said finished before locked: another lock holds, say
        Ended,    // it ended the lock it had granted
        Unlocked, // we unlocked it
    };

    SessionLock(Connection& connection, forms::Color background);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    State state() const { return state_; }
    // Told when the state changes.
    std::function<void()> onStateChanged;
    // Told of each surface just before it goes, while it still exists.
    std::function<void(const LockSurface*)> onSurfaceGoing;

    // Ends the lock: at once if locked, else when the compositor answers.
    void unlock();
    bool unlocking() const { return unlocking_; }
    // Takes back an unlock asked for before the compositor answered.
    void keep();
    // Waits for the compositor's answer and, if unlocking, until it has
    // handled the unlock: for a program about to end.
    void settle();

    // The lock surface of the first output, once it shows; null before.
    LockSurface* firstSurface() const;
    const std::vector<std::unique_ptr<LockSurface>>& surfaces() const { return surfaces_; }
    // A surface for every output there is, none for one that went.
    void followOutputs();

    // The lock's events.
    void locked();
    void finished();

private:
    void unlockNow();
    void dropSurfaces();

    Connection& connection_;
    forms::Color background_;
    ext_session_lock_v1* lock_;
    State state_ = State::Asked;
    bool unlocking_ = false;
    std::vector<std::unique_ptr<LockSurface>> surfaces_;
};

}  // namespace kestavo::wayland
