#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/lock_controller.h"
#include "core/lock_state.h"
#include "core/lock_window.h"
#include "core/unlock_check.h"
#include "panel/attempt_tally.h"
#include "panel/panel_settings.h"
#include "platform/desktop_services.h"
#include "platform/forms/form.h"

namespace kestavo {

// The panel: the program's only window, its controls as designed, and the
// handlers of their events. `attempts` is the record of attempts, which
// the platform supplies.
class Form1 : public forms::Form, private LockWindow {
public:
    // desktop and attempts are kept by reference and must outlive the form, while seal is taken
    // over by lockState_. The texts in settings are string views, so whoever supplies others must
    // keep their characters alive until the last use of aboutText.
    Form1(forms::Application& app, DesktopServices& desktop, std::unique_ptr<PasswordSeal> seal,
          AttemptLog& attempts, PanelSettings settings = {});

    // The panel's size, as Picture1 is designed and Load sizes the form
    // to it: 285 by 153 pixels. A screen must be at least this large.
    static constexpr float kPanelWidth = 4275;
    static constexpr float kPanelHeight = 2295;

    // Controls, in stacking order: of two overlapping images or labels the
    // earlier lies in front; the text box and the button lie above them all.
    forms::Timer Timer1{"Timer1"};           // the lock's tick: keeps the cursor confined and the form on top
    forms::PictureBox Picture1{"Picture1"};  // the panel itself, which holds every other control
    forms::CommandButton Command1{"Command1"};  // the button: locks ("加锁") or unlocks ("解锁")
    forms::TextBox Text1{"Text1"};           // the password box
    forms::Timer Error{"Error"};             // blinks the wrong-password message
    forms::Image Image1{"Image1"};           // the emergency-exit icon (both buttons held over it)
    forms::Image I_M{"I_M"};                 // the title strip's drag handle
    forms::Image Image2{"Image2"};           // the title bar's left end
    forms::Label Label2{"Label2"};           // the status line: the title, the locked state, a wrong password
    forms::Label Label1{"Label1"};           // the caption "密码：" before the password box
    forms::Image Image5{"Image5"};           // the bottom edge's left corner
    forms::Image Image6{"Image6"};           // the bottom edge's right corner
    forms::Image Image7{"Image7"};           // the bottom edge between its corners, stretched
    forms::Image Image9{"Image9"};           // the right edge, stretched
    forms::Image Image8{"Image8"};           // the left edge, stretched
    forms::Image Image10{"Image10"};         // the close button, with the tip "退出"
    forms::Image Itemp{"Itemp"};             // hidden: holds the close button's hover picture
    forms::Image Image4{"Image4"};           // the title bar's middle, stretched
    forms::Image Image3{"Image3"};           // the title bar's right end

    const LockState& lockState() const { return lockState_; }
    const PanelSettings& settings() const { return settings_; }

    // The about box's prompt, as F1 shows it.
    std::string aboutText() const;

    // A session locker's lock, begun once the panel shows: the login
    // password checked by `check` opens it, and the program then ends with
    // 0, after a box that tells of failed attempts if any. A lock that
    // cannot begin ends the program with 1; the platform says why.
    void LockWithLoginPassword(UnlockCheck& check);
    // The same lock asked for by a session locker started while this panel
    // runs: the text typed so far is wiped, never saved, and the chord is
    // as the request says. Once the login password opens it, the panel is
    // unlocked again, after the box of failed attempts, and `over` is told.
    // False when the lock did not begin: `why` says why, with the text
    // still in its box. A lock that holds already stays.
    bool LockOnRequest(UnlockCheck& check, bool exitChord, std::function<void()> over, std::string& why);
    // Says why a requested lock did not begin, to the user at the panel,
    // once the asker has its answer.
    void TellLockRefused(std::string_view why);

private:
    void design();
    void wireEvents();

    void Form_Load();
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift);
    // The press stores the anchor even while locked, and the move subtracts the pointer from it:
    // anchor X 300 and x 345 give Left minus (300 - 345), 45 twips to the right.
    void I_M_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void I_M_MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
    void Image10_Click();
    void Image10_MouseMove();
    // Ends the program only when the button value equals settings_.exitChord exactly, so the chord
    // with a further button held does not count.
    void Image1_MouseMove(std::int16_t button);
    void ResetCloseButton();

    // LockWindow: the settings and calls the lock works through.
    float formLeft() const override { return Left(); }
    float formTop() const override { return Top(); }
    void moveForm(float left, float top, float width, float height) override { Move(left, top, width, height); }
    float panelLeft() const override { return Picture1.Left(); }
    float panelTop() const override { return Picture1.Top(); }
    float panelWidth() const override { return Picture1.Width(); }
    float panelHeight() const override { return Picture1.Height(); }
    void movePanel(float left, float top) override { Picture1.Move(left, top); }
    float screenWidth() const override { return Screen.Width(); }
    float screenHeight() const override { return Screen.Height(); }
    const std::string& commandCaption() const override { return Command1.Caption(); }
    void setCommandCaption(std::string_view caption) override { Command1.Caption(caption); }
    const std::string& passwordText() const override { return Text1.Text(); }
    void clearPasswordText() override { Text1.Text(""); }
    bool statusVisible() const override { return Label2.Visible(); }
    void setStatusVisible(bool visible) override { Label2.Visible(visible); }
    void setStatusCaption(std::string_view caption) override { Label2.Caption(caption); }
    void setStatusForeColor(std::uint32_t color) override { Label2.ForeColor(color); }
    void setStatusLeft(float left) override { Label2.Left(left); }
    void setTimer1Enabled(bool enabled) override { Timer1.Enabled(enabled); }
    void setErrorEnabled(bool enabled) override { Error.Enabled(enabled); }
    bool holdInput() override;
    void tellCheckMessage(std::string_view message) override;
    void loginLockOver() override;
    void makeTopmost() override;
    void clipCursor(const ClipRect& rect) override;
    void setScreenSaverRunning(bool running) override;

    DesktopServices& desktop_;
    PanelSettings settings_;
    AttemptTally tally_;
    LockState lockState_;
    LockController lock_;
    bool loginLock_ = false;
    bool askedLock_ = false;  // a requested lock is being tried: no box yet
    // A lock asked for by a session locker: what to restore after it.
    std::function<void()> requestedOver_;
    bool panelExitChord_ = true;
    std::string holdRefusal_;
};

}  // namespace kestavo
