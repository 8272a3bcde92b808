/*
 * Decides when the loop wakes for timers and serves them, sorting them by interval into fast and
 * slow and reducing each group to its earliest due time. Handled events bring the fast group
 * forward until the next serving, which also restarts the floor and the heartbeat.
 */
#include "platform/wayland/timer_pacing.h"

#include <algorithm>

namespace kestavo::wayland {
namespace {

struct Deadlines {
    std::optional<std::int64_t> fast;  // the earliest timer below the floor
    std::optional<std::int64_t> slow;  // every other timer and the tooltip
};

void earliest(std::optional<std::int64_t>& into, std::int64_t at) { into = into ? std::min(*into, at) : at; }

Deadlines deadlinesOf(const forms::Application& app) {
    Deadlines d;
    if (std::optional<std::int64_t> tip = app.tooltip().deadline()) earliest(d.slow, *tip);
    // The tooltip counts even without a form.
    if (app.form() == nullptr || app.ended()) return d;
    for (const forms::Timer* timer : app.form()->timers()) {
        if (!timer->scheduled()) continue;
        earliest(timer->Interval() < TimerPacing::kFloorMs ? d.fast : d.slow, timer->due());
    }
    return d;
}

}  // namespace

std::optional<std::int64_t> TimerPacing::deadline(const forms::Application& app, bool effectsInForce) const {
    Deadlines d = deadlinesOf(app);
    std::optional<std::int64_t> next;
    if (d.slow) earliest(next, std::max(*d.slow, lastServed_ + kFloorMs));
    if (d.fast) {
        if (eventsSinceServed_) earliest(next, *d.fast);
        // Last served at 1000 and due at 1005, a fast timer waits until 2000 with effects in force
        // or 1015 without, but runs at 1005 if events came since.
        earliest(next, std::max(*d.fast, lastServed_ + (effectsInForce ? kHeartbeatMs : kFloorMs)));
    }
    return next;
}

void TimerPacing::eventsHandled(const forms::Application& app) {
    // Without a fast timer the events are not remembered, so one started later gets no early run
    // from them.
    if (deadlinesOf(app).fast) eventsSinceServed_ = true;
}

void TimerPacing::serve(forms::Application& app, bool effectsInForce, std::int64_t nowMs) {
    std::optional<std::int64_t> due = deadline(app, effectsInForce);
    if (!due || *due > nowMs) return;
    lastServed_ = nowMs;
    eventsSinceServed_ = false;
    app.serveTimers();
}

}  // namespace kestavo::wayland
