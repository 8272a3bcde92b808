#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/forms/application.h"

namespace kestavo::wayland {

// When the loop serves the form's timers. A timer that asks for less than
// the floor (the lock's enforcement tick) only re-asserts effects that
// stand by themselves, and anything that could undo one arrives as a
// display event: it runs after each batch of display events, once a
// second as a safety net, and at the floor only while an effect is not in
// force. Every other timer, and the tooltip, runs when due, at most once
// per floor.
class TimerPacing {
public:
    static constexpr std::int64_t kFloorMs = 15;
    static constexpr std::int64_t kHeartbeatMs = 1000;

    // The moment the loop must wake for the timers, if any.
    std::optional<std::int64_t> deadline(const forms::Application& app, bool effectsInForce) const;
    // Display events were just handled: a fast timer runs as soon as due.
    void eventsHandled(const forms::Application& app);
    // Serves the timers if the rule says they are due at `nowMs`.
    void serve(forms::Application& app, bool effectsInForce, std::int64_t nowMs);

private:
    std::int64_t lastServed_ = std::numeric_limits<std::int32_t>::min();
    bool eventsSinceServed_ = false;
};

}  // namespace kestavo::wayland
