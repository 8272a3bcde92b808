#pragma once

#include <cstdint>

#include "core/attempt_log.h"
#include "core/lock_state.h"
#include "core/lock_window.h"
#include "core/unlock_check.h"

namespace kestavo {

// Turns the panel into a full-screen lock and back, keeps the lock in force
// on every Timer1 tick, and blinks the wrong-password message on Error.
// Each lock, failed attempt, unlock and emergency exit goes to the record
// of attempts once it has taken effect, so a slow log never holds it up.
//
//   state         isLocked  Command1  a Click (or Enter)             leads to
//   unlocked      false     "加锁"    lock(), once the input is held locked, or login-locked
//   locked        true      "解锁"    the saved password: right      unlocked
//                                     wrong                          locked; the message blinks
//   login-locked  true      "解锁"    the login check begins         checking
//   checking      true      "解锁"    nothing; the answer: accepted  unlocked, loginLockOver
//                                     refused                        login-locked; the blink
// In any state the emergency exit releases the lock and the program ends;
// while locked either way a close is refused and Timer1 keeps the lock.
class LockController {
public:
    LockController(LockWindow& window, LockState& state, AttemptLog& attempts)
        : window_(window), state_(state), attempts_(attempts) {}

    // Chooses lock or unlock by the button's caption alone.
    void Command1_Click();
    // A session locker's lock: begun with no password saved, it opens only
    // when `check` accepts the login password, and then tells the window
    // that the lock is over; the next lock is the panel's own again. False
    // when the lock did not begin; a lock that holds already stays as it is.
    bool LockWithLoginPassword(UnlockCheck& check);
    // Undoes the lock's system-wide effects, in any state.
    void ReleaseLock();
    // The emergency exit's part before the program ends: ReleaseLock, and
    // the record of an exit taken locked or unlocked.
    void EmergencyExit();
    // The close guard: while locked every close is refused.
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) const;
    void Timer1_Timer();
    void Error_Timer();
    // The screen changed under the form: a locked panel stays on it.
    void Form_ScreenChanged();

private:
    void lock();
    void confineToPanel();
    void tryUnlock();
    void unlocked();
    void wrongPassword();
    void checkLoginPassword();
    void loginAnswered(const UnlockAnswer& answer);
    void endBlink();

    LockWindow& window_;
    LockState& state_;
    AttemptLog& attempts_;
    UnlockCheck* loginCheck_ = nullptr;  // set for a session locker's lock
};

}  // namespace kestavo
