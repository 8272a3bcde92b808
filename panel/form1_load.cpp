#include "panel/form1.h"
#include "platform/forms/application.h"

namespace kestavo {
namespace {

constexpr forms::Color kScanLineGrey = 0x00676767;
constexpr int kScanLineSpacing = 45;  // twips: every third pixel row

}  // namespace

void Form1::Form_Load() {
    Width(Picture1.Width());
    Height(Picture1.Height());
    // The height is read once, before the first line.
    const float scaleHeight = Picture1.ScaleHeight();
    for (int y = 0; static_cast<float>(y) <= scaleHeight; y += kScanLineSpacing) {
        auto row = static_cast<float>(y);
        Picture1.Line(0, row, Picture1.ScaleWidth(), row, kScanLineGrey);
    }
    makeTopmost();
}

void Form1::makeTopmost() { desktop_.SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// A session locker's lock that cannot begin ends the program instead: a
// box would wait for a user who is not there.
bool Form1::holdInput() {
    holdRefusal_.clear();
    if (desktop_.HoldInput(hWnd(), holdRefusal_)) return true;
    if (!loginLock_ && !askedLock_) MsgBox(holdRefusal_, forms::vbExclamation);
    return false;
}

void Form1::LockWithLoginPassword(UnlockCheck& check) {
    loginLock_ = true;
    app().deliver([&] {
        if (!lock_.LockWithLoginPassword(check)) app().end(1);
    });
}

bool Form1::LockOnRequest(UnlockCheck& check, bool exitChord, std::function<void()> over, std::string& why) {
    if (lockState_.isLocked) return true;
    panelExitChord_ = settings_.exitChordEnabled;
    settings_.exitChordEnabled = exitChord;
    // Only what happens during this lock is told at its end.
    tally_.reset();
    bool began = false;
    askedLock_ = true;
    app().deliver([&] { began = lock_.LockWithLoginPassword(check); });
    askedLock_ = false;
    if (!began) {
        settings_.exitChordEnabled = panelExitChord_;
        why = holdRefusal_.empty() ? "the panel could not lock" : holdRefusal_;
        return false;
    }
    requestedOver_ = std::move(over);
    return true;
}

void Form1::TellLockRefused(std::string_view why) { MsgBox(why, forms::vbExclamation); }

void Form1::tellCheckMessage(std::string_view message) { MsgBox(message, forms::vbInformation); }

void Form1::loginLockOver() {
    std::string summary = tally_.summary();
    if (!requestedOver_) {
        if (!summary.empty()) MsgBox(summary, forms::vbInformation);
        End();
        return;
    }
    // Back to the panel as it was before the request, its chord too.
    settings_.exitChordEnabled = panelExitChord_;
    auto over = std::move(requestedOver_);
    requestedOver_ = nullptr;
    over();
    if (!summary.empty()) MsgBox(summary, forms::vbInformation);
}

void Form1::clipCursor(const ClipRect& rect) { desktop_.ClipCursor(&rect); }

void Form1::setScreenSaverRunning(bool running) {
    // Receives the previous state, which nobody needs.
    std::int32_t previous = 0;
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? kScreenSaverRunning : 0, &previous, 0);
}

}  // namespace kestavo
