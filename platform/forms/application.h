#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/tooltip.h"

namespace kestavo::forms {

// Milliseconds on a steady clock; tests drive a virtual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

struct MessageBoxRequest {
    std::string prompt;
    int style = vbOKOnly;
    std::string title;
};

// What a backend provides to the runtime.
class Host {
public:
    virtual ~Host() = default;
    virtual std::intptr_t windowHandle() const = 0;
    // The form's Left, Top, Width or Height changed: place the window.
    virtual void windowGeometryChanged() = 0;
    // Load is over: show the window where the form now stands.
    virtual void showWindow() = 0;
    virtual void invalidate(const PixelRect& windowRect) = 0;
    // Modal: returns when the user dismisses the box. Timers go on meanwhile.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Shows `tip` in a small window of its own beside the pointer, above
    // the form and whatever the form keeps above it, taking no input, the
    // focus or the foreground; nullptr takes it away. The tip is the
    // runtime's and stays as it is until the next call.
    virtual void showTooltip(const Tooltip* tip) = 0;
};

// The forms runtime of one program with one form: it routes the backend's
// input to controls, serves timers, paints and ends the program. Every
// event is delivered one at a time, on the thread that calls in.
class Application {
public:
    Application(Clock& clock, TextMeasurer& measurer, ScreenObject screen, std::string title);

    void setHost(Host& host) { host_ = &host; }
    Host& host() const { return *host_; }
    const Clock& clock() const { return clock_; }
    std::int64_t now() const { return clock_.nowMs(); }
    TextMeasurer& measurer() const { return measurer_; }
    const ScreenObject& screen() const { return screen_; }
    const std::string& title() const { return title_; }
    Form* form() const { return form_; }

    // Raises Load, centres the form on the screen and shows it.
    void start(Form& form);

    // Input from the backend. Positions are twips in the window's client
    // area; `buttons` is every button held, `button` the one that changed.
    void mouseMove(float x, float y, std::int16_t buttons, std::int16_t shift);
    void mouseDown(float x, float y, std::int16_t button, std::int16_t shift);
    void mouseUp(float x, float y, std::int16_t button, std::int16_t shift);
    void keyDown(std::int16_t keyCode, std::int16_t shift);
    void typeText(std::string_view utf8);
    // A key pressed, as every backend reads one: its virtual-key code (0
    // for a key the runtime has no name for) is a KeyDown, then the text
    // it types, if it types any (typed_text.h), goes to the focused control.
    void keyPressed(std::int16_t keyCode, std::string_view text, std::int16_t shift);
    // The pointer left the window (the runtime's forms know no such event:
    // only the tip goes).
    void mouseLeft();
    // A close asked for from outside the program; QueryUnload may refuse.
    void requestClose(std::int16_t reason);

    // The earliest moment a timer or the tooltip needs serving.
    std::optional<std::int64_t> nextDeadline() const;
    // Serves every timer that is due now, each once, earliest first.
    void serveTimers();

    // The pacing of the timers that ask for less than the display's floor
    // (Timer1's 1 ms), for every backend whose effects hold by themselves:
    // they tick after each batch of the backend's events (serveFastTimers),
    // and by the clock only while an effect does not hold, at the floor,
    // until it holds again. A backend that can lose an effect without an
    // event telling it (LossReports::some) has them tick once a heartbeat
    // too while all holds; one told of every loss (LossReports::every)
    // does not wake at all then. Other timers keep their intervals. Off
    // until a backend asks for it.
    enum class LossReports { every, some };
    static constexpr std::int64_t kDisplayFloorMs = 15;
    static constexpr std::int64_t kHeartbeatMs = 1000;
    // Once, at the backend's start; every effect counts as holding.
    void paceFastTimersByEvents(LossReports reports);
    // After each check of the backend's effects: whether all hold now.
    void effectsHeld(bool held);
    // Serves every running timer under the floor now, with any other due.
    void serveFastTimers();

    // The primary screen changed size: a form that covered the old one is
    // spread over the new one, then the form hears of the change.
    void screenChanged(ScreenObject screen);
    // The form stands over the whole screen, as a lock spreads it: the one
    // test of it, which every backend asks. Compared in pixels: the form
    // stands on whole pixels, the screen need not.
    bool formCoversScreen() const;

    void paint(Painter& painter, const PixelRect& dirty) const;
    // The window shows its first paint: the one warm-up of every backend
    // (TextMeasurer::warmUp), once.
    void firstPaintShown();

    // Runtime operations for the form.
    void unload(std::int16_t reason);
    void end(int status = 0);
    int messageBox(std::string_view prompt, int style, std::string_view title);

    bool ended() const { return ended_; }
    int exitStatus() const { return exitStatus_; }
    bool modal() const { return modalDepth_ > 0; }
    const Tooltip& tooltip() const { return tooltip_; }

    // Bookkeeping that the controls and the form call.
    void timerChanged(Timer& timer);
    void invalidate(const PixelRect& windowRect) const;
    void formGeometryChanged();

    // Runs a handler; an error it raises is reported and the program asked
    // to close, which the form may refuse (a lock stays locked).
    template <class Handler>
    void deliver(Handler&& handler) {
        if (ended_) return;
        try {
            handler();
        } catch (const std::exception& error) {
            handlerFailed(error.what());
        }
    }

private:
    Control* controlAt(float x, float y, float& localX, float& localY) const;
    void handlerFailed(const char* what);
    void pressOn(Control& control, std::int16_t button);
    Control* routed(Control* under, float x, float y, float& localX, float& localY) const;
    void releaseCapture();
    void hideTooltip();
    bool fast(const Timer& timer) const;
    // When a timer served at `from` is due next; never for a fast timer
    // that only the backend's events tick.
    std::int64_t nextDue(const Timer& timer, std::int64_t from) const;
    // Timers under `floorMs` tick every `periodMs`, or only when served.
    void paceFastTimers(std::int64_t floorMs, std::optional<std::int64_t> periodMs);

    Clock& clock_;
    TextMeasurer& measurer_;
    ScreenObject screen_;
    std::string title_;
    Host* host_ = nullptr;
    Form* form_ = nullptr;
    bool ended_ = false;
    int exitStatus_ = 0;
    int modalDepth_ = 0;
    bool closingAfterError_ = false;
    bool warmedUp_ = false;
    std::int16_t buttonsHeld_ = 0;
    // The windowed control that holds the mouse while buttons are down.
    Control* capture_ = nullptr;
    // The windowless control that handles MouseDown and was pressed with
    // the left button alone: it holds the mouse while that button is held alone.
    Control* leftHold_ = nullptr;
    Control* leftPressedOn_ = nullptr;
    Tooltip tooltip_;
    LossReports lossReports_ = LossReports::some;
    std::int64_t fastFloorMs_ = 0;
    std::optional<std::int64_t> fastPeriodMs_;
};

}  // namespace kestavo::forms
