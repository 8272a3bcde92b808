#include <gtest/gtest.h>

#include <vector>

#include "platform/forms/form.h"
#include "platform/headless/headless_app.h"

namespace kestavo::testing {
namespace {

struct TimerForm : forms::Form {
    explicit TimerForm(forms::Application& app) : forms::Form(app, "TimerForm") {
        for (forms::Timer* t : {&fast, &slow}) {
            t->Enabled(false);
            add(*t);
            t->onTimer = [this, t] { ticks.push_back({t->name(), this->app().now()}); };
        }
        fast.Interval(1);
        slow.Interval(100);
    }
    struct Tick {
        std::string timer;
        std::int64_t at;
        bool operator==(const Tick&) const = default;
        friend void PrintTo(const Tick& t, std::ostream* os) { *os << t.timer << " at " << t.at << " ms"; }
    };
    forms::Timer fast{"fast"};
    forms::Timer slow{"slow"};
    std::vector<Tick> ticks;
};

struct Timers : ::testing::Test {
    Timers() { display.start(form); }
    headless::HeadlessApp display;
    TimerForm form{display.app()};
};

// An interval of 1 ms is raised to the 10 ms floor, so 35 ms hold three ticks.
TEST_F(Timers, AnIntervalUnderTenMillisecondsIsServedEveryTen) {
    form.fast.Enabled(true);
    display.advance(35);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", 10}, {"fast", 20}, {"fast", 30}}));
}

// The 50 ms that had passed since the first tick are forgotten on stopping. The timer starts again
// at 150 + 500 = 650 and ticks at 750.
TEST_F(Timers, DisabledTimersDoNotTickAndReenablingRestartsTheInterval) {
    form.slow.Enabled(true);
    display.advance(150);
    form.slow.Enabled(false);
    display.advance(500);
    form.slow.Enabled(true);
    display.advance(100);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"slow", 100}, {"slow", 750}}));
}

TEST_F(Timers, EnablingARunningTimerKeepsItsSchedule) {
    form.slow.Enabled(true);
    display.advance(50);
    // If this restarted the interval, the tick would move to 150 and the list would be empty at
    // 100.
    form.slow.Enabled(true);
    display.advance(50);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"slow", 100}}));
}

TEST_F(Timers, ALateServiceTicksOnceInsteadOfCatchingUp) {
    form.slow.Enabled(true);
    // Ten intervals have gone by, yet the first service ticks once and the second finds nothing
    // due. The next deadline counts from the service: 1000 + 100.
    display.clock().set(1000);  // the thread was busy for a second
    display.app().serveTimers();
    display.app().serveTimers();
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"slow", 1000}}));
    EXPECT_EQ(display.app().nextDeadline(), 1100);
}

TEST_F(Timers, ATickThatStopsAnotherTimerDueAtTheSameMomentStopsItsTick) {
    form.fast.Interval(100);
    // Replaces the recording handler. Both timers are due at 100 and fast is served first, so slow
    // must be checked again just before its own tick.
    form.fast.onTimer = [this] {
        form.ticks.push_back({"fast", display.app().now()});
        form.slow.Enabled(false);
    };
    form.fast.Enabled(true);
    form.slow.Enabled(true);
    display.advance(100);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", 100}}));
}

// A backend whose effects hold by themselves serves a timer under its floor
// with its events, and by the clock only as its losses need; the others
// keep their intervals.
using forms::Application;

TEST_F(Timers, WhereALossMayGoUnreportedAFastTimerTicksWithTheEventsAndOnAHeartbeat) {
    display.app().paceFastTimersByEvents(Application::LossReports::some);
    form.fast.Enabled(true);
    form.slow.Enabled(true);
    display.advance(250);
    display.app().serveFastTimers();  // a batch of events at 250 ms
    display.advance(1300);
    EXPECT_EQ(form.ticks,
              (std::vector<TimerForm::Tick>{{"slow", 100}, {"slow", 200}, {"fast", 250}, {"slow", 300}, {"slow", 400},
                                            {"slow", 500}, {"slow", 600}, {"slow", 700}, {"slow", 800}, {"slow", 900},
                                            {"slow", 1000}, {"slow", 1100}, {"slow", 1200}, {"fast", 1250},
                                            {"slow", 1300}, {"slow", 1400}, {"slow", 1500}}));
}

// Told of every loss, a backend whose effects all hold never wakes for the
// tick: it comes with the events alone.
TEST_F(Timers, WhereEveryLossIsReportedAFastTimerTicksOnlyWithTheEventsWhileAllHolds) {
    display.app().paceFastTimersByEvents(Application::LossReports::every);
    form.fast.Enabled(true);
    EXPECT_EQ(display.app().nextDeadline(), std::nullopt);
    display.advance(5000);
    display.app().serveFastTimers();  // a batch of events at 5 s
    display.advance(5000);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", 5000}}));
    EXPECT_EQ(display.app().nextDeadline(), std::nullopt);
}

TEST_F(Timers, AFastTimerTicksAtTheFloorWhileAnEffectDoesNotHold) {
    for (Application::LossReports reports : {Application::LossReports::every, Application::LossReports::some}) {
        form.ticks.clear();
        display.app().paceFastTimersByEvents(reports);
        form.fast.Enabled(true);
        display.advance(100);
        std::int64_t lost = display.app().now();
        display.app().effectsHeld(false);
        display.advance(50);
        display.app().effectsHeld(true);  // held again: the floor ends
        display.advance(400);
        EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", lost + 15}, {"fast", lost + 30},
                                                            {"fast", lost + 45}}));
        form.fast.Enabled(false);
    }
}

TEST_F(Timers, ServingFastTimersLeavesStoppedAndSlowOnesAlone) {
    display.app().paceFastTimersByEvents(Application::LossReports::every);
    form.slow.Enabled(true);
    display.advance(50);
    display.app().serveFastTimers();
    EXPECT_TRUE(form.ticks.empty());
}

}  // namespace
}  // namespace kestavo::testing
