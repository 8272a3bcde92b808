/*
 * Checks when the Wayland backend wakes up for the form's timers, on a clock that the test moves
 * by hand. The fixture's runUntil plays the backend's loop: it asks TimerPacing for a deadline,
 * steps the clock to that or to the next display event, and lets the pacing serve the timers. The
 * form notes the time of each tick, and the tests compare those times for the enforcement timer,
 * which the pacing slows down or brings forward, and for an ordinary one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/headless/headless_app.h"
#include "platform/wayland/timer_pacing.h"

namespace kestavo::wayland {
namespace {

// Both timers start disabled, so a test gets ticks only from those it enables. `enforce` asks for
// 1 ms, far shorter than the gaps the tests expect, so the gaps seen are the pacing's doing.
struct TwoTimers : forms::Form {
    explicit TwoTimers(forms::Application& app) : forms::Form(app, "TwoTimers") {
        for (forms::Timer* t : {&enforce, &blink}) {
            t->Enabled(false);
            add(*t);
            t->onTimer = [this, t] { ticks.push_back({t->name(), this->app().now()}); };
        }
        enforce.Interval(1);
        blink.Interval(100);
    }
    struct Tick {
        std::string timer;
        std::int64_t at;
        bool operator==(const Tick&) const = default;
    };
    forms::Timer enforce{"enforce"};
    forms::Timer blink{"blink"};
    std::vector<Tick> ticks;
};

// A loop as the backend runs it: it sleeps until the pacing's deadline or
// the next display event, whichever comes first.
struct Pacing : ::testing::Test {
    Pacing() { display.start(form); }

    // Stops short of `end`: a tick due exactly then is not served, though the clock is left there.
    // With ticks 15 ms apart from 10 and an end of 100, the last one is at 85.
    void runUntil(std::int64_t end, bool inForce, const std::set<std::int64_t>& eventsAt = {}) {
        for (;;) {
            std::int64_t now = display.clock().nowMs();
            std::optional<std::int64_t> due = pacing.deadline(display.app(), inForce);
            // Strictly later than now, so an event already handled at this moment is not found
            // again and the loop moves on.
            auto event = eventsAt.upper_bound(now);
            std::int64_t next = end;
            // A deadline already past is served now; the clock must not run backwards.
            if (due) next = std::min(next, std::max(*due, now));
            if (event != eventsAt.end()) next = std::min(next, *event);
            if (next >= end) {
                display.clock().set(end);
                return;
            }
            display.clock().set(next);
            // The pacing hears of the events before it serves, so that a tick they bring forward
            // can run at the same moment.
            if (eventsAt.count(next) != 0) pacing.eventsHandled(display.app());
            pacing.serve(display.app(), inForce, next);
        }
    }
    std::vector<std::int64_t> ticksOf(const std::string& timer) const {
        std::vector<std::int64_t> at;
        for (const auto& tick : form.ticks) {
            if (tick.timer == timer) at.push_back(tick.at);
        }
        return at;
    }

    // Declared before the form, which is built from its app, and so destroyed after it.
    headless::HeadlessApp display;
    TwoTimers form{display.app()};
    TimerPacing pacing;
};

TEST_F(Pacing, NoTimerNoWakeUp) { EXPECT_FALSE(pacing.deadline(display.app(), true)); }

TEST_F(Pacing, TheEnforcementTickBeatsOnceASecondWhileEveryEffectHolds) {
    form.enforce.Enabled(true);
    runUntil(3500, true);
    EXPECT_EQ(ticksOf("enforce"), (std::vector<std::int64_t>{10, 1010, 2010, 3010}));
}

TEST_F(Pacing, TheEnforcementTickRunsAtTheFloorWhileAnEffectIsLost) {
    form.enforce.Enabled(true);
    runUntil(100, false);
    EXPECT_EQ(ticksOf("enforce"), (std::vector<std::int64_t>{10, 25, 40, 55, 70, 85}));
}

TEST_F(Pacing, DisplayEventsBringTheEnforcementTickForward) {
    form.enforce.Enabled(true);
    // The tick at 10 is long past at 300, so that event is answered at once; at 303 the last tick
    // is 3 ms old, so the next waits until 310. A second later comes 1310, and 1500 is answered at
    // once again.
    runUntil(2000, true, {300, 303, 1500});
    // After each batch the tick runs as soon as it is due: at once, or
    // when the last one is 10 ms old; then the heartbeat again.
    EXPECT_EQ(ticksOf("enforce"), (std::vector<std::int64_t>{10, 300, 310, 1310, 1500}));
}

TEST_F(Pacing, OtherTimersKeepTheirIntervalWhateverTheEffects) {
    for (bool inForce : {true, false}) {
        form.ticks.clear();
        form.enforce.Enabled(true);
        form.blink.Enabled(true);
        // The clock runs on from the first pass, so the second must measure from its own start.
        std::int64_t start = display.clock().nowMs();
        runUntil(start + 350, inForce);
        std::vector<std::int64_t> blinks = ticksOf("blink");
        ASSERT_EQ(blinks.size(), 3u) << "in force: " << inForce;
        for (std::size_t i = 1; i < blinks.size(); ++i) {
            EXPECT_GE(blinks[i] - blinks[i - 1], 100);
            EXPECT_LE(blinks[i] - blinks[i - 1], 100 + TimerPacing::kFloorMs);
        }
        form.enforce.Enabled(false);
        form.blink.Enabled(false);
    }
}

}  // namespace
}  // namespace kestavo::wayland
