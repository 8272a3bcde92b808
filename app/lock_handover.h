#pragma once

namespace kestavo {

// How the program runs: as the panel, or as a session locker.
struct SessionOptions {
    bool locked = false;     // --locked: start locked, opened by the login password
    bool fork = false;       // --fork: return once the lock holds
    bool exitChord = false;  // --exit-chord: the emergency exit on in a session lock
};

// A session locker tells the tool that started it when the screen is
// locked, and never before: with --fork the command returns 0 only then
// (1 if the lock cannot be had), and xss-lock's sleep lock, the descriptor
// named in XSS_SLEEP_LOCK_FD, closes at the same moment, so that the
// machine never sleeps with the desktop showing.
class LockHandover {
public:
    // Takes the sleep lock's descriptor from the environment, if any.
    LockHandover();
    ~LockHandover();
    LockHandover(const LockHandover&) = delete;
    LockHandover& operator=(const LockHandover&) = delete;

    // Forks before anything is opened or started: the parent waits for the
    // word and ends with 0 or 1; the child, in a session of its own, returns
    // and locks. (PAM runs in a program of its own, so nothing needs the
    // fresh image that running the program again would give.)
    void forkAndWait();
    // The lock holds: said once, later calls do nothing.
    void held();

private:
    int sleepLock_ = -1;
    int parent_ = -1;  // the write end of the pipe the parent waits on
    bool told_ = false;
};

}  // namespace kestavo
