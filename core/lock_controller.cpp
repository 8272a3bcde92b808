#include "core/lock_controller.h"

#include <string>
#include <vector>

#include "core/status_table.h"
#include "core/twips.h"

namespace kestavo {
namespace {

constexpr std::int16_t kBlinkTicks = 10;

// Where a panel's edge goes so that it lies inside the screen along one
// axis, moved the least: centred, on a whole pixel, if it is larger.
float insideScreen(float start, float length, float screen) {
    if (length > screen) return pixelsToTwips(twipsToPixels((screen - length) / 2));
    if (start < 0) return 0;
    if (start + length > screen) return screen - length;
    return start;
}

// What the check said, in one box: a line each, and no more lines than a
// box can show, so that a chatty module cannot bury the lock in boxes.
std::string joinedMessages(const std::vector<std::string>& messages) {
    constexpr std::size_t kMostLines = 8;
    std::string joined;
    for (std::size_t i = 0; i < messages.size() && i < kMostLines; ++i) {
        if (i > 0) joined += '\r';
        joined += messages[i];
    }
    if (messages.size() > kMostLines) joined += "\r…";
    return joined;
}

}  // namespace

void LockController::Command1_Click() {
    if (window_.commandCaption() == kLockCaption) {
        lock();
    } else {
        tryUnlock();
    }
}

// Nothing of the lock happens, nor shows, until the panel holds the input:
// a lock whose keys went to another program would only look like one.
void LockController::lock() {
    if (!window_.holdInput()) return;
    window_.makeTopmost();
    // The panel keeps its place on the screen while the window spreads over it.
    window_.movePanel(window_.formLeft(), window_.formTop());
    window_.moveForm(0, 0, window_.screenWidth(), window_.screenHeight());
    // A session locker's lock keeps no password: the login one opens it.
    if (loginCheck_ == nullptr) state_.savedPassword.set(window_.passwordText());
    window_.clearPasswordText();
    confineToPanel();
    state_.isLocked = true;
    window_.setCommandCaption(kUnlockCaption);
    window_.setStatusCaption(kLockedRow.caption);
    window_.setStatusLeft(kLockedRow.left);
    window_.setScreenSaverRunning(true);
    window_.setTimer1Enabled(true);
    attempts_.write(LockEvent::Locked);
}

// clipRect from the panel's rectangle as it is now, and the cursor held in it.
void LockController::confineToPanel() {
    float left = window_.panelLeft();
    float top = window_.panelTop();
    state_.clipRect = {twipsToPixels(left), twipsToPixels(top), edgeToPixels(left, window_.panelWidth()),
                       edgeToPixels(top, window_.panelHeight())};
    window_.clipCursor(state_.clipRect);
}

bool LockController::LockWithLoginPassword(UnlockCheck& check) {
    if (state_.isLocked) return true;
    loginCheck_ = &check;
    lock();
    if (!state_.isLocked) loginCheck_ = nullptr;
    return state_.isLocked;
}

void LockController::tryUnlock() {
    if (loginCheck_ != nullptr) {
        checkLoginPassword();
    } else if (state_.savedPassword.equals(window_.passwordText())) {
        unlocked();
    } else {
        wrongPassword();
    }
}

// The typed text goes to the check and leaves the box at once; what is
// typed meanwhile waits in the box for the next attempt, and Enter does
// nothing until the answer comes.
void LockController::checkLoginPassword() {
    if (loginCheck_->busy()) return;
    std::string attempt = window_.passwordText();
    window_.clearPasswordText();
    // A blink still running would put its own text over the check's.
    endBlink();
    window_.setStatusCaption(kCheckingRow.caption);
    window_.setStatusLeft(kCheckingRow.left);
    loginCheck_->begin(attempt, [this](const UnlockAnswer& answer) { loginAnswered(answer); });
}

void LockController::loginAnswered(const UnlockAnswer& answer) {
    if (!state_.isLocked) return;
    // The blink runs while the user reads what the check said.
    if (!answer.accepted) wrongPassword();
    if (!answer.messages.empty()) window_.tellCheckMessage(joinedMessages(answer.messages));
    if (!answer.accepted) return;
    unlocked();
    // The next lock of the panel is its own again, opened by its password.
    loginCheck_ = nullptr;
    window_.loginLockOver();
}

void LockController::unlocked() {
    window_.moveForm(window_.panelLeft(), window_.panelTop(), window_.panelWidth(), window_.panelHeight());
    window_.movePanel(0, 0);
    ReleaseLock();
    window_.setStatusCaption(kTitleRow.caption);
    window_.setStatusLeft(kTitleRow.left);
    window_.setTimer1Enabled(false);
    // The unlocked panel never shows what a blink left on it.
    endBlink();
    attempts_.write(LockEvent::Unlocked);
}

void LockController::wrongPassword() {
    window_.setStatusLeft(kWrongPasswordRow.left);
    window_.setStatusForeColor(*kWrongPasswordRow.foreColor);
    window_.setStatusCaption(kWrongPasswordRow.caption);
    window_.setErrorEnabled(true);
    attempts_.write(LockEvent::WrongPassword);
}

void LockController::endBlink() {
    window_.setErrorEnabled(false);
    state_.blinkCount = 0;
    window_.setStatusVisible(true);
    window_.setStatusForeColor(*kTitleRow.foreColor);
}

void LockController::ReleaseLock() {
    state_.isLocked = false;
    state_.clipRect.left = 0;
    state_.clipRect.top = 0;
    state_.clipRect.right = twipsToPixels(window_.screenWidth());
    state_.clipRect.bottom = twipsToPixels(window_.screenHeight());
    window_.clipCursor(state_.clipRect);
    window_.clearPasswordText();
    window_.setCommandCaption(kLockCaption);
    window_.setScreenSaverRunning(false);
}

void LockController::EmergencyExit() {
    const bool wasLocked = state_.isLocked;
    ReleaseLock();
    attempts_.write(wasLocked ? LockEvent::EmergencyExitLocked : LockEvent::EmergencyExitUnlocked);
}

void LockController::Form_QueryUnload(std::int16_t& cancel, std::int16_t) const {
    if (state_.isLocked) cancel = 1;
}

void LockController::Timer1_Timer() {
    window_.clipCursor(state_.clipRect);
    window_.makeTopmost();
}

// The panel's fixed place could leave it off a screen that shrank, with the
// cursor held there: it moves the least that brings it back inside, and the
// confinement follows. Unlocked, the window manager places the window.
void LockController::Form_ScreenChanged() {
    if (!state_.isLocked) return;
    float left = insideScreen(window_.panelLeft(), window_.panelWidth(), window_.screenWidth());
    float top = insideScreen(window_.panelTop(), window_.panelHeight(), window_.screenHeight());
    if (left == window_.panelLeft() && top == window_.panelTop()) return;
    window_.movePanel(left, top);
    confineToPanel();
}

void LockController::Error_Timer() {
    state_.blinkCount = static_cast<std::int16_t>(state_.blinkCount + 1);
    window_.setStatusVisible(!window_.statusVisible());
    if (state_.blinkCount < kBlinkTicks) return;
    state_.blinkCount = 0;
    window_.setErrorEnabled(false);
    window_.setStatusForeColor(*kBlinkOverRow.foreColor);
    window_.setStatusCaption(kBlinkOverRow.caption);
    window_.setStatusLeft(kBlinkOverRow.left);
}

}  // namespace kestavo
