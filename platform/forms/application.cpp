#include "platform/forms/application.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "core/twips.h"
#include "platform/forms/typed_text.h"
#include "platform/report/report.h"

namespace kestavo::forms {
namespace {

constexpr int kCentreScreen = 2;
// The due time of a timer that no clock serves.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

bool contains(const Control& c, float x, float y) {
    return x >= c.Left() && y >= c.Top() && x < c.Left() + c.Width() && y < c.Top() + c.Height();
}

// The front-most visible control under (x, y) among `controls`, which lie
// in stacking order; windowed controls lie above the others.
Control* frontMost(const std::vector<Control*>& controls, float x, float y, bool windowed) {
    for (Control* c : controls) {
        if (c->windowed() == windowed && c->Visible() && contains(*c, x, y)) return c;
    }
    return nullptr;
}

// Position of (x, y) in window twips relative to the control's own box.
void toLocal(const Control& control, float x, float y, float& localX, float& localY) {
    localX = x;
    localY = y;
    for (const Control* c = &control; c != nullptr; c = c->container()) {
        localX -= c->Left();
        localY -= c->Top();
    }
}

class ModalScope {
public:
    explicit ModalScope(int& depth) : depth_(depth) { ++depth_; }
    ~ModalScope() { --depth_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int& depth_;
};

}  // namespace

Application::Application(Clock& clock, TextMeasurer& measurer, ScreenObject screen, std::string title)
    : clock_(clock), measurer_(measurer), screen_(screen), title_(std::move(title)) {}

void Application::start(Form& form) {
    form_ = &form;
    deliver([&] {
        if (form.onLoad) form.onLoad();
    });
    if (ended_) return;
    if (form.StartUpPosition() == kCentreScreen) {
        // Centred at the size that Load gave it.
        form.Move((screen_.Width() - form.Width()) / 2, (screen_.Height() - form.Height()) / 2, form.Width(),
                  form.Height());
    }
    if (form.focused() == nullptr) {
        std::vector<Control*> order = form.focusOrder();
        if (!order.empty()) form.SetFocus(*order.front());
    }
    host_->showWindow();
}

Control* Application::controlAt(float x, float y, float& localX, float& localY) const {
    Control* hit = frontMost(form_->controls(), x, y, true);
    if (hit == nullptr) hit = frontMost(form_->controls(), x, y, false);
    while (hit != nullptr && hit->asContainer() != nullptr) {
        PictureBox* box = hit->asContainer();
        float innerX = x;
        float innerY = y;
        toLocal(*box, x, y, innerX, innerY);
        Control* inner = frontMost(box->children(), innerX, innerY, true);
        if (inner == nullptr) inner = frontMost(box->children(), innerX, innerY, false);
        if (inner == nullptr) break;
        hit = inner;
    }
    if (hit != nullptr) toLocal(*hit, x, y, localX, localY);
    return hit;
}

// Images, labels and the bare panel have no window of their own: a mouse
// event goes to the front-most visible control under the pointer, whatever
// buttons are held. A windowed control that is pressed holds the mouse, as
// a real child window does, until every button is up. A windowless one
// that handles MouseDown (the title strip's drag handle) holds it while the
// left button it was pressed with stays held alone, so that a quick drag
// whose first move leaves it still reaches it; a second button lets go, so
// that a chord pressed there still reaches the control under the pointer.
void Application::mouseMove(float x, float y, std::int16_t buttons, std::int16_t shift) {
    if (ended_ || modal() || form_ == nullptr) return;
    buttonsHeld_ = buttons;
    if (buttons != vbLeftButton) leftHold_ = nullptr;
    // A release lost meanwhile (under a message box, say) ends the capture
    // and the press here, so no control keeps the mouse once every button
    // is up, and no later release makes a Click of it.
    if (buttons == 0) {
        releaseCapture();
        leftPressedOn_ = nullptr;
    }
    float localX = x;
    float localY = y;
    Control* under = controlAt(x, y, localX, localY);
    bool tipShown = tooltip_.visible();
    PixelRect window = form_->screenPixelRect();
    tooltip_.pointerOver(buttons == 0 ? under : nullptr, window.x + twipsToPixels(x), window.y + twipsToPixels(y),
                         now());
    if (tipShown && !tooltip_.visible()) host_->showTooltip(nullptr);
    Control* target = routed(under, x, y, localX, localY);
    deliver([&] {
        if (target != nullptr) {
            if (target->onMouseMove) target->onMouseMove(buttons, shift, localX, localY);
        } else if (form_->onMouseMove) {
            form_->onMouseMove(buttons, shift, x, y);
        }
    });
}

void Application::mouseDown(float x, float y, std::int16_t button, std::int16_t shift) {
    if (ended_ || modal() || form_ == nullptr) return;
    buttonsHeld_ = static_cast<std::int16_t>(buttonsHeld_ | button);
    hideTooltip();
    leftHold_ = nullptr;
    float localX = x;
    float localY = y;
    Control* target = routed(controlAt(x, y, localX, localY), x, y, localX, localY);
    if (target != nullptr && target->windowed()) capture_ = target;
    if (target != nullptr && !target->windowed() && target->onMouseDown && buttonsHeld_ == vbLeftButton) {
        leftHold_ = target;
    }
    if (button == vbLeftButton) leftPressedOn_ = target;
    if (target != nullptr) pressOn(*target, button);
    deliver([&] {
        if (target != nullptr) {
            if (target->onMouseDown) target->onMouseDown(button, shift, localX, localY);
        } else if (form_->onMouseDown) {
            form_->onMouseDown(button, shift, x, y);
        }
    });
}

// Pressing a windowed control gives it the focus; a button looks pressed.
// Images and the bare panel leave the focus where it is, so typing still
// reaches the password box after a drag.
void Application::pressOn(Control& control, std::int16_t button) {
    if (control.windowed() && control.takesFocus()) form_->SetFocus(control);
    if (auto* command = dynamic_cast<CommandButton*>(&control); command && button == vbLeftButton) {
        command->pressed(true);
    }
}

// A Click needs the left button pressed and released on the same control,
// with the pointer over it at the release.
void Application::mouseUp(float x, float y, std::int16_t button, std::int16_t shift) {
    if (ended_ || modal() || form_ == nullptr) return;
    buttonsHeld_ = static_cast<std::int16_t>(buttonsHeld_ & ~button);
    float localX = x;
    float localY = y;
    Control* under = controlAt(x, y, localX, localY);
    Control* target = routed(under, x, y, localX, localY);
    Control* pressedOn = button == vbLeftButton ? std::exchange(leftPressedOn_, nullptr) : nullptr;
    if (auto* command = dynamic_cast<CommandButton*>(target); command && button == vbLeftButton) {
        command->pressed(false);
    }
    if (buttonsHeld_ == 0) releaseCapture();
    if (buttonsHeld_ != vbLeftButton) leftHold_ = nullptr;
    if (target == nullptr) return;
    deliver([&] {
        if (target->onMouseUp) target->onMouseUp(button, shift, localX, localY);
    });
    if (pressedOn == target && under == target) {
        deliver([&] {
            if (target->onClick) target->onClick();
        });
    }
}

// The control that holds the mouse, or else the one under the pointer,
// with the position made relative to it.
Control* Application::routed(Control* under, float x, float y, float& localX, float& localY) const {
    Control* holder = capture_ != nullptr ? capture_ : leftHold_;
    if (holder == nullptr) return under;
    toLocal(*holder, x, y, localX, localY);
    return holder;
}

void Application::releaseCapture() {
    if (auto* command = dynamic_cast<CommandButton*>(capture_)) command->pressed(false);
    capture_ = nullptr;
}

void Application::keyDown(std::int16_t keyCode, std::int16_t shift) {
    if (ended_ || modal() || form_ == nullptr) return;
    hideTooltip();
    if (form_->KeyPreview()) {
        deliver([&] {
            if (form_->onKeyDown) form_->onKeyDown(keyCode, shift);
        });
        if (ended_ || keyCode == 0) return;
    }
    Control* focused = form_->focused();
    if (keyCode == vbKeyReturn) {
        auto* command = dynamic_cast<CommandButton*>(focused);
        if (command == nullptr) {
            for (Control* c : form_->focusOrder()) {
                auto* candidate = dynamic_cast<CommandButton*>(c);
                if (candidate && candidate->Default()) command = candidate;
            }
        }
        if (command != nullptr) {
            deliver([&] {
                if (command->onClick) command->onClick();
            });
        }
        return;
    }
    if (keyCode == vbKeyTab) {
        std::vector<Control*> order = form_->focusOrder();
        if (order.empty()) return;
        auto at = std::find(order.begin(), order.end(), focused);
        std::size_t index = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
        std::size_t step = (shift & vbShiftMask) ? order.size() - 1 : 1;
        if (at != order.end()) index = (index + step) % order.size();
        form_->SetFocus(*order[index]);
        return;
    }
    if (focused != nullptr) {
        deliver([&] { focused->keyDown(keyCode, shift); });
    }
}

void Application::keyPressed(std::int16_t keyCode, std::string_view text, std::int16_t shift) {
    if (keyCode != 0) keyDown(keyCode, shift);
    if (typesText(text, shift)) typeText(text);
}

void Application::mouseLeft() {
    if (ended_ || form_ == nullptr) return;
    hideTooltip();
}

void Application::typeText(std::string_view utf8) {
    if (ended_ || modal() || form_ == nullptr) return;
    if (Control* focused = form_->focused()) {
        deliver([&] { focused->typeText(utf8); });
    }
}

// Also while a message box is up: an open about box must not keep an
// unlocked program from ending; a backend leaves its modal loop once ended.
void Application::requestClose(std::int16_t reason) { unload(reason); }

void Application::unload(std::int16_t reason) {
    if (ended_ || form_ == nullptr) return;
    std::int16_t cancel = 0;
    deliver([&] {
        if (form_->onQueryUnload) form_->onQueryUnload(cancel, reason);
    });
    if (ended_ || cancel != 0) return;
    end(closingAfterError_ ? 1 : 0);
}

void Application::end(int status) {
    ended_ = true;
    exitStatus_ = status;
}

int Application::messageBox(std::string_view prompt, int style, std::string_view title) {
    ModalScope scope(modalDepth_);
    hideTooltip();
    MessageBoxRequest request{std::string(prompt), style, std::string(title.empty() ? title_ : title)};
    return host_->messageBox(request);
}

void Application::handlerFailed(const char* what) {
    report::error(what);
    if (closingAfterError_) return;
    closingAfterError_ = true;
    unload(vbFormCode);
    closingAfterError_ = false;
}

std::optional<std::int64_t> Application::nextDeadline() const {
    std::optional<std::int64_t> next = tooltip_.deadline();
    if (form_ == nullptr || ended_) return next;
    for (const Timer* timer : form_->timers()) {
        if (timer->scheduled() && timer->due() != kNever && (!next || timer->due() < *next)) next = timer->due();
    }
    return next;
}

// Earliest due first; serving reschedules a timer past now, so each is
// served once per call. Nothing is allocated on the way.
void Application::serveTimers() {
    if (ended_ || form_ == nullptr) return;
    std::int64_t current = now();
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : form_->timers()) {
            if (timer->scheduled() && timer->due() <= current && (next == nullptr || timer->due() < next->due())) {
                next = timer;
            }
        }
        if (next == nullptr || ended_) break;
        next->setDue(nextDue(*next, current));
        deliver([&] {
            if (next->onTimer) next->onTimer();
        });
    }
    if (!ended_ && tooltip_.serve(current, measurer_)) host_->showTooltip(tooltip_.visible() ? &tooltip_ : nullptr);
}

void Application::hideTooltip() {
    bool shown = tooltip_.visible();
    tooltip_.hide();
    if (shown && host_ != nullptr) host_->showTooltip(nullptr);
}

void Application::timerChanged(Timer& timer) {
    if (timer.scheduled()) timer.setDue(nextDue(timer, now()));
}

bool Application::fast(const Timer& timer) const { return timer.Interval() < fastFloorMs_; }

std::int64_t Application::nextDue(const Timer& timer, std::int64_t from) const {
    if (!fast(timer)) return from + std::max(timer.Interval(), kShortestTimerInterval);
    return fastPeriodMs_ ? from + *fastPeriodMs_ : kNever;
}

void Application::paceFastTimersByEvents(LossReports reports) {
    lossReports_ = reports;
    effectsHeld(true);
}

// The one place that decides how often the enforcement tick wakes.
void Application::effectsHeld(bool held) {
    std::optional<std::int64_t> period;
    if (!held) {
        period = kDisplayFloorMs;
    } else if (lossReports_ == LossReports::some) {
        period = kHeartbeatMs;
    }
    paceFastTimers(kDisplayFloorMs, period);
}

void Application::paceFastTimers(std::int64_t floorMs, std::optional<std::int64_t> periodMs) {
    if (floorMs == fastFloorMs_ && periodMs == fastPeriodMs_) return;
    fastFloorMs_ = floorMs;
    fastPeriodMs_ = periodMs;
    if (form_ == nullptr) return;
    for (Timer* timer : form_->timers()) {
        if (timer->scheduled() && fast(*timer)) timer->setDue(nextDue(*timer, now()));
    }
}

void Application::serveFastTimers() {
    if (ended_ || form_ == nullptr) return;
    std::int64_t current = now();
    bool any = false;
    for (Timer* timer : form_->timers()) {
        if (timer->scheduled() && fast(*timer)) {
            timer->setDue(current);
            any = true;
        }
    }
    if (any) serveTimers();
}

bool Application::formCoversScreen() const {
    if (form_ == nullptr) return false;
    PixelRect form = form_->screenPixelRect();
    return form.x <= 0 && form.y <= 0 && form.right() >= twipsToPixels(screen_.Width()) &&
           form.bottom() >= twipsToPixels(screen_.Height());
}

void Application::screenChanged(ScreenObject screen) {
    bool covered = formCoversScreen();
    screen_ = screen;
    if (form_ == nullptr) return;
    if (covered) form_->Move(0, 0, screen.Width(), screen.Height());
    deliver([&] {
        if (form_->onScreenChanged) form_->onScreenChanged();
    });
}

void Application::firstPaintShown() {
    if (warmedUp_) return;
    warmedUp_ = true;
    measurer_.warmUp();
}

void Application::invalidate(const PixelRect& windowRect) const {
    if (host_ != nullptr && !windowRect.empty()) host_->invalidate(windowRect);
}

// A tip stands beside the pointer, not beside the form: it goes when the
// form moves.
void Application::formGeometryChanged() {
    hideTooltip();
    if (host_ != nullptr) host_->windowGeometryChanged();
    if (form_ != nullptr) form_->invalidate();
}

}  // namespace kestavo::forms
