#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kestavo::win32 {

// When to set the window's one timer for the runtime's next deadline.
// SetTimer restarts its countdown, so the timer is set again only when that
// brings its firing nearer: a stream of messages never moves it later.
class TimerArming {
public:
    // Windows' shortest timer period (USER_TIMER_MINIMUM).
    static constexpr std::int64_t kShortestWaitMs = 10;

    enum class Action { Keep, Set, Kill };
    struct Step {
        Action action = Action::Keep;
        std::int64_t waitMs = 0;  // for Set
    };

    Step next(std::optional<std::int64_t> deadline, std::int64_t now) {
        if (!deadline) {
            bool wasSet = set_;
            set_ = false;
            firesAt_.reset();
            return {wasSet ? Action::Kill : Action::Keep};
        }
        std::int64_t wait = std::clamp<std::int64_t>(*deadline - now, kShortestWaitMs, 0x7FFFFFFF);
        // Set again now, it could fire no sooner than the countdown that runs.
        if (firesAt_ && *firesAt_ <= now + wait) return {};
        set_ = true;
        firesAt_ = now + wait;
        return {Action::Set, wait};
    }

    // The timer went off. It repeats at its old period until the next step
    // sets it for the next deadline or kills it.
    void fired() { firesAt_.reset(); }

private:
    bool set_ = false;
    std::optional<std::int64_t> firesAt_;
};

}  // namespace kestavo::win32
