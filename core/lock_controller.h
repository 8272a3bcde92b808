#pragma once

#include <cstdint>

#include "core/lock_state.h"
#include "core/lock_window.h"

namespace kestavo {

// Turns the panel into a full-screen lock and back, keeps the lock in force
// on every Timer1 tick, and blinks the wrong-password message on Error.
class LockController {
public:
    LockController(LockWindow& window, LockState& state) : window_(window), state_(state) {}

    // Chooses lock or unlock by the button's caption alone.
    void Command1_Click();
    // Undoes the lock's system-wide effects, in any state.
    void ReleaseLock();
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
    void endBlink();

    LockWindow& window_;
    LockState& state_;
};

}  // namespace kestavo
