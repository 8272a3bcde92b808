#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/event_loop_core.h"
#include "platform/forms/form.h"
#include "platform/headless/headless_app.h"

namespace kestavo::testing {
namespace {

struct Box {
    bool dismissed() const { return gone; }
    bool gone = false;
};

// A loop whose every turn serves a close asked for, as the real loops'
// turns begin, then does the next thing the test scripted.
class ScriptedLoop final : public forms::EventLoopCore<Box> {
public:
    using EventLoopCore::EventLoopCore;
    using EventLoopCore::effectsChecked;
    using EventLoopCore::waitMs;

    std::deque<std::function<void(ScriptedLoop&)>> turns;
    bool cutShort = false;
    void close() { askClose(); }
    Box* modal() const { return modal_; }

private:
    void step() override {
        serveAskedClose();
        if (app_.ended()) return;
        if (turns.empty()) {
            app_.end(2);  // a script that ran out ends the run, not the test
            return;
        }
        auto turn = std::move(turns.front());
        turns.pop_front();
        turn(*this);
    }
    bool modalCutShort() const override { return cutShort; }
};

// A backend's message box: modal on the loop.
class ModalHost final : public forms::Host {
public:
    std::intptr_t windowHandle() const override { return 1; }
    void windowGeometryChanged() override {}
    void showWindow() override {}
    void invalidate(const forms::PixelRect&) override {}
    void showTooltip(const forms::Tooltip*) override {}
    int messageBox(const forms::MessageBoxRequest& request) override {
        Box box;
        boxes.push_back(&box);
        loop->runModal(box);
        boxes.pop_back();
        ended.push_back(request.prompt + (box.gone ? " dismissed" : " cut short"));
        return forms::vbOK;
    }

    ScriptedLoop* loop = nullptr;
    std::vector<Box*> boxes;
    std::vector<std::string> ended;
};

struct LoopCore : ::testing::Test {
    LoopCore() {
        app.setHost(host);
        host.loop = &loop;
        form.Move(0, 0, 3000, 3000);
        form.onQueryUnload = [this](std::int16_t&, std::int16_t reason) { closes.push_back(reason); };
        timer.Enabled(false);
        form.add(timer);
        app.start(form);
    }
    void box(const char* prompt) {
        loop.turns.push_back([this, prompt](ScriptedLoop&) { app.messageBox(prompt, forms::vbOKOnly, ""); });
    }
    void then(std::function<void(ScriptedLoop&)> turn) { loop.turns.push_back(std::move(turn)); }

    headless::ManualClock clock;
    headless::FixedTextMeasurer measurer;
    forms::Application app{clock, measurer, forms::ScreenObject(1920 * TwipsPerPixel, 1080 * TwipsPerPixel), "Test"};
    ModalHost host;
    ScriptedLoop loop{app};
    forms::Form form{app, "Form"};
    forms::Timer timer{"timer"};
    std::vector<std::int16_t> closes;
};

// A signal under a box waits for the box's end, then closes once.
TEST_F(LoopCore, ACloseAskedUnderABoxWaitsForItsEnd) {
    box("about");
    then([](ScriptedLoop& l) { l.close(); });
    then([this](ScriptedLoop& l) {
        EXPECT_TRUE(closes.empty()) << "closed under the box";
        EXPECT_EQ(l.waitMs(), -1) << "a close that waits for a box must not wake the loop";
        l.modal()->gone = true;
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(closes, (std::vector<std::int16_t>{forms::vbAppTaskManager}));
    EXPECT_EQ(host.ended, (std::vector<std::string>{"about dismissed"}));
}

// What the backend lost under a box ends every modal run, the inner one
// first, and the handlers that asked for them go on.
TEST_F(LoopCore, AModalRunCutShortEndsEveryBoxUpAndNotTheRun) {
    box("outer");
    then([this](ScriptedLoop&) { app.messageBox("inner", forms::vbOKOnly, ""); });
    then([](ScriptedLoop& l) { l.cutShort = true; });
    bool outside = false;
    then([&](ScriptedLoop& l) { outside = l.modal() == nullptr && host.boxes.empty(); });
    EXPECT_EQ(loop.run(), 2) << "run() goes on after the boxes, to the script's end";
    EXPECT_TRUE(outside) << "the turn after the cut came under a box";
    EXPECT_EQ(host.ended, (std::vector<std::string>{"inner cut short", "outer cut short"}));
    EXPECT_TRUE(closes.empty());
}

// The wait lasts until the earliest of the runtime's deadline and the
// backend's own, at once while a close waits, a minute at most.
TEST_F(LoopCore, TheWaitEndsAtTheEarliestDeadline) {
    clock.set(1000);
    EXPECT_EQ(loop.waitMs(), -1);
    EXPECT_EQ(loop.waitMs({std::nullopt, 1250}), 250);
    timer.Interval(100);
    timer.Enabled(true);
    EXPECT_EQ(loop.waitMs({1250}), 100);
    EXPECT_EQ(loop.waitMs({1040, std::nullopt}), 40);
    EXPECT_EQ(loop.waitMs({400}), 0) << "a deadline past is due now";
    timer.Enabled(false);
    EXPECT_EQ(loop.waitMs({1000 + 3'600'000}), 60'000);
    loop.close();
    EXPECT_EQ(loop.waitMs({1250}), 0);
}

// The lock's state is told when it changes, not at every check.
TEST_F(LoopCore, TheLockStateIsToldOnlyWhenItChanges) {
    std::vector<std::pair<bool, bool>> told;
    loop.onLockState = [&](bool wanted, bool held) { told.emplace_back(wanted, held); };
    const std::pair<bool, bool> checks[] = {
        {false, true}, {true, false}, {true, false}, {true, true}, {true, true}, {false, false}, {false, true},
    };
    for (auto [wanted, held] : checks) loop.effectsChecked(wanted, held);
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, false}}));
}

}  // namespace
}  // namespace kestavo::testing
