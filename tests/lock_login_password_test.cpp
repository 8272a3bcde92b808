#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "panel/form1.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace kestavo::testing {
namespace {

// A login check that answers when the test says.
class ScriptedCheck final : public UnlockCheck {
public:
    void begin(std::string& attempt, std::function<void(const UnlockAnswer&)> answered) override {
        attempts.push_back(attempt);
        attempt.assign(attempt.size(), '\0');
        answered_ = std::move(answered);
    }
    bool busy() const override { return static_cast<bool>(answered_); }
    void answer(bool accepted, std::vector<std::string> messages = {}) {
        auto answered = std::move(answered_);
        answered_ = nullptr;
        answered(UnlockAnswer{accepted, std::move(messages)});
    }
    std::vector<std::string> attempts;

private:
    std::function<void(const UnlockAnswer&)> answered_;
};

// The panel as a session locker starts it: locked at once, the chord off.
struct LoginLock {
    explicit LoginLock(bool refuseInput = false)
        : desktop(display.clock().source()),
          form(display.app(), desktop, makePasswordSeal(), attempts, settings()) {
        if (refuseInput) desktop.keepInputFromPanel("another program holds the keyboard");
        display.start(form);
        form.LockWithLoginPassword(check);
    }
    static PanelSettings settings() {
        PanelSettings s;
        s.exitChordEnabled = false;
        return s;
    }
    void enter(std::string_view text) {
        display.type(text);
        display.pressKey(forms::vbKeyReturn);
    }
    const std::vector<forms::MessageBoxRequest>& boxes() { return display.host().messageBoxes(); }

    headless::HeadlessApp display;
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    ScriptedCheck check;
    Form1 form;
};

TEST(LoginPasswordLock, StartsLockedWithNoPasswordSaved) {
    LoginLock lock;
    EXPECT_TRUE(lock.form.lockState().isLocked);
    EXPECT_FALSE(lock.form.lockState().savedPassword.hasValue());
    EXPECT_EQ(lock.desktop.inputHolds(), 1);
    EXPECT_TRUE(lock.desktop.screenSaverRunning());
    EXPECT_EQ(lock.form.Width(), 1920 * 15.0f);
    EXPECT_EQ(lock.form.Command1.Caption(), "解锁");
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo - 加锁状态");
    EXPECT_TRUE(lock.form.Timer1.Enabled());
    EXPECT_FALSE(lock.display.ended());
    // An empty text is no password: it goes to the check like any other.
    lock.display.pressKey(forms::vbKeyReturn);
    ASSERT_EQ(lock.check.attempts.size(), 1u);
    EXPECT_EQ(lock.check.attempts[0], "");
}

TEST(LoginPasswordLock, TheTextGoesToTheCheckAndLeavesTheBox) {
    LoginLock lock;
    lock.enter("hunter2");
    ASSERT_EQ(lock.check.attempts.size(), 1u);
    EXPECT_EQ(lock.check.attempts[0], "hunter2");
    EXPECT_EQ(lock.form.Text1.Text(), "") << "the text leaves the box once the check has it";
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo - 正在验证");

    // Typed while the check runs: kept for the next attempt; Enter waits.
    lock.enter("next");
    EXPECT_EQ(lock.check.attempts.size(), 1u) << "one check at a time";
    EXPECT_EQ(lock.form.Text1.Text(), "next");
    lock.display.advance(1000);
    EXPECT_TRUE(lock.form.lockState().isLocked) << "a slow check never opens the lock";
    EXPECT_TRUE(lock.desktop.screenSaverRunning());
}

TEST(LoginPasswordLock, AWrongPasswordBlinksAndTheLockStays) {
    LoginLock lock;
    lock.enter("wrong");
    lock.check.answer(false, {"Authentication failure"});
    EXPECT_TRUE(lock.form.lockState().isLocked);
    EXPECT_EQ(lock.form.Label2.Caption(), "密码错误!!");
    EXPECT_EQ(lock.form.Label2.ForeColor(), 0x000000FFu);
    EXPECT_TRUE(lock.form.Error.Enabled());
    ASSERT_EQ(lock.boxes().size(), 1u) << "what the system said is shown";
    EXPECT_EQ(lock.boxes()[0].prompt, "Authentication failure");
    EXPECT_EQ(lock.attempts.events().back(), LockEvent::WrongPassword);

    // A check begun during the blink ends it, so its text stays up.
    lock.display.advance(300);
    lock.enter("again");
    EXPECT_FALSE(lock.form.Error.Enabled());
    EXPECT_TRUE(lock.form.Label2.Visible());
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo - 正在验证");
    lock.display.advance(2000);
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo - 正在验证");
}

TEST(LoginPasswordLock, TheRightPasswordReleasesAndEndsAfterTellingOfFailures) {
    LoginLock lock;
    for (int i = 0; i < 2; ++i) {
        lock.enter("wrong");
        lock.check.answer(false);
    }
    EXPECT_TRUE(lock.boxes().empty());
    lock.enter("right");
    lock.check.answer(true);
    EXPECT_FALSE(lock.form.lockState().isLocked);
    EXPECT_FALSE(lock.desktop.screenSaverRunning());
    EXPECT_EQ(lock.form.Command1.Caption(), "加锁");
    ASSERT_EQ(lock.boxes().size(), 1u);
    EXPECT_TRUE(std::regex_match(lock.boxes()[0].prompt,
                                 std::regex("2 failed attempts while locked, the last at [0-2][0-9]:[0-5][0-9]")))
        << lock.boxes()[0].prompt;
    ASSERT_TRUE(lock.display.ended());
    EXPECT_EQ(lock.display.app().exitStatus(), 0);
    EXPECT_EQ(lock.attempts.events().back(), LockEvent::Unlocked);
}

TEST(LoginPasswordLock, NoFailureNoBox) {
    LoginLock lock;
    lock.enter("right");
    lock.check.answer(true);
    EXPECT_TRUE(lock.boxes().empty());
    ASSERT_TRUE(lock.display.ended());
    EXPECT_EQ(lock.display.app().exitStatus(), 0);
}

TEST(LoginPasswordLock, WhatTheCheckSaidShowsInOneBox) {
    LoginLock lock;
    lock.enter("wrong");
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i) many.push_back("line " + std::to_string(i));
    lock.check.answer(false, many);
    ASSERT_EQ(lock.boxes().size(), 1u) << "a chatty module never buries the lock in boxes";
    EXPECT_EQ(lock.boxes()[0].prompt, "line 0\rline 1\rline 2\rline 3\rline 4\rline 5\rline 6\rline 7\r…");
    EXPECT_TRUE(lock.form.lockState().isLocked);
}

// The unlocked panel asked to lock by a session locker started beside it.
struct RequestedLock {
    RequestedLock() : desktop(display.clock().source()), form(display.app(), desktop, makePasswordSeal(), attempts) {
        display.start(form);
    }
    bool request(bool exitChord = false) {
        why.clear();
        return form.LockOnRequest(check, exitChord, [this] { ++overs; }, why);
    }
    void enter(std::string_view text) {
        display.type(text);
        display.pressKey(forms::vbKeyReturn);
    }
    // The emergency chord held over the keys icon.
    void chord() {
        const forms::PictureBox& panel = form.Picture1;
        display.moveTo(panel.Left() + 3300, panel.Top() + 1400);
        display.press(forms::vbLeftButton);
        display.press(forms::vbRightButton);
        display.moveTo(panel.Left() + 3310, panel.Top() + 1410);
        display.release(forms::vbRightButton);
        display.release(forms::vbLeftButton);
    }
    const std::vector<forms::MessageBoxRequest>& boxes() { return display.host().messageBoxes(); }

    headless::HeadlessApp display;
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    ScriptedCheck check;
    Form1 form;
    std::string why;
    int overs = 0;
};

TEST(RequestedLoginLock, TheTypedTextIsWipedAndTheLoginPasswordOpensIt) {
    RequestedLock lock;
    lock.display.type("half a password");
    ASSERT_TRUE(lock.request());
    EXPECT_TRUE(lock.form.lockState().isLocked);
    EXPECT_EQ(lock.form.Text1.Text(), "") << "the text typed before the request is wiped";
    EXPECT_FALSE(lock.form.lockState().savedPassword.hasValue()) << "and never saved";
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo - 加锁状态");
    lock.chord();
    EXPECT_FALSE(lock.display.ended()) << "the chord is off unless the request turns it on";

    lock.enter("wrong");
    lock.check.answer(false);
    lock.enter("login password");
    ASSERT_EQ(lock.check.attempts.size(), 2u);
    EXPECT_EQ(lock.check.attempts[1], "login password");
    lock.check.answer(true);
    EXPECT_FALSE(lock.form.lockState().isLocked);
    EXPECT_FALSE(lock.display.ended()) << "the panel goes on, unlocked";
    EXPECT_EQ(lock.overs, 1);
    EXPECT_EQ(lock.form.Command1.Caption(), "加锁");
    EXPECT_EQ(lock.form.Label2.Caption(), "Kestavo");
    ASSERT_EQ(lock.boxes().size(), 1u);
    EXPECT_TRUE(lock.boxes()[0].prompt.starts_with("1 failed attempt while locked, at ")) << lock.boxes()[0].prompt;

    // The panel's own lock again: its password opens it, no check is asked.
    lock.enter("panel");
    EXPECT_TRUE(lock.form.lockState().isLocked);
    lock.enter("panel");
    EXPECT_FALSE(lock.form.lockState().isLocked);
    EXPECT_EQ(lock.check.attempts.size(), 2u);
    lock.chord();
    EXPECT_TRUE(lock.display.ended()) << "the panel's chord is back";
}

TEST(RequestedLoginLock, APanelLockedAlreadyStaysAsItIs) {
    RequestedLock lock;
    lock.enter("panel");
    ASSERT_TRUE(lock.form.lockState().isLocked);
    EXPECT_TRUE(lock.request());
    lock.enter("panel");
    EXPECT_FALSE(lock.form.lockState().isLocked) << "the panel's own password still opens it";
    EXPECT_TRUE(lock.check.attempts.empty());
}

TEST(RequestedLoginLock, ALockThatCannotHoldTheInputSaysWhyAndKeepsTheText) {
    RequestedLock lock;
    lock.desktop.keepInputFromPanel("another program holds the keyboard");
    lock.display.type("typed");
    EXPECT_FALSE(lock.request());
    EXPECT_EQ(lock.why, "another program holds the keyboard");
    EXPECT_FALSE(lock.form.lockState().isLocked);
    EXPECT_EQ(lock.form.Text1.Text(), "typed");
    EXPECT_TRUE(lock.boxes().empty()) << "the box waits until the asker has its answer";
    lock.form.TellLockRefused(lock.why);
    ASSERT_EQ(lock.boxes().size(), 1u) << "the user at the panel reads it too";
    EXPECT_FALSE(lock.display.ended());
    lock.chord();
    EXPECT_TRUE(lock.display.ended()) << "the panel's chord stays";
}

TEST(LoginPasswordLock, CloseRequestsAndTheChordDoNothing) {
    LoginLock lock;
    lock.display.pressKey(forms::vbKeyEscape);
    lock.display.requestClose(forms::vbAppTaskManager);
    lock.display.requestClose(forms::vbAppWindows);
    const forms::PictureBox& panel = lock.form.Picture1;
    lock.display.moveTo(panel.Left() + 3300, panel.Top() + 1400);
    lock.display.press(forms::vbLeftButton);
    lock.display.press(forms::vbRightButton);
    lock.display.moveTo(panel.Left() + 3310, panel.Top() + 1410);
    EXPECT_FALSE(lock.display.ended());
    EXPECT_TRUE(lock.form.lockState().isLocked);
}

TEST(LoginPasswordLock, ALockThatCannotHoldTheInputEndsWithOneAndNoBox) {
    LoginLock lock(true);
    EXPECT_FALSE(lock.form.lockState().isLocked);
    EXPECT_TRUE(lock.desktop.calls().size() == 1u) << "only Load's topmost";
    EXPECT_TRUE(lock.boxes().empty());
    ASSERT_TRUE(lock.display.ended());
    EXPECT_EQ(lock.display.app().exitStatus(), 1);
}

}  // namespace
}  // namespace kestavo::testing
