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
