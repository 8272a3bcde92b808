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

TEST_F(Timers, AnIntervalUnderTenMillisecondsIsServedEveryTen) {
    form.fast.Enabled(true);
    display.advance(35);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", 10}, {"fast", 20}, {"fast", 30}}));
}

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
    form.slow.Enabled(true);
    display.advance(50);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"slow", 100}}));
}

TEST_F(Timers, ALateServiceTicksOnceInsteadOfCatchingUp) {
    form.slow.Enabled(true);
    display.clock().set(1000);  // the thread was busy for a second
    display.app().serveTimers();
    display.app().serveTimers();
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"slow", 1000}}));
    EXPECT_EQ(display.app().nextDeadline(), 1100);
}

TEST_F(Timers, ATickThatStopsAnotherTimerDueAtTheSameMomentStopsItsTick) {
    form.fast.Interval(100);
    form.fast.onTimer = [this] {
        form.ticks.push_back({"fast", display.app().now()});
        form.slow.Enabled(false);
    };
    form.fast.Enabled(true);
    form.slow.Enabled(true);
    display.advance(100);
    EXPECT_EQ(form.ticks, (std::vector<TimerForm::Tick>{{"fast", 100}}));
}

}  // namespace
}  // namespace kestavo::testing
