#include "platform/headless/headless_app.h"

#include <algorithm>
#include <cmath>

namespace kestavo::headless {

forms::TextExtent FixedTextMeasurer::measure(std::string_view utf8, const forms::Font& font) {
    // Points to pixels at 96 per inch: 9 points give an em of 12, so an ASCII character is 6 wide
    // and any other 12.
    int em = static_cast<int>(std::lround(font.sizePoints * 4.0f / 3.0f));
    int width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // Continuation bytes match neither branch, so a multi-byte character is counted once,
            // at its lead byte.
            width += em / 2;
        } else if ((byte & 0xC0) != 0x80) {
            width += em;
        }
    }
    return {width, em};
}

void HeadlessHost::windowGeometryChanged() {
    const forms::Form* form = app_.form();
    if (form == nullptr) return;
    placements_.push_back({form->Left(), form->Top(), form->Width(), form->Height()});
}

void HeadlessHost::invalidate(const forms::PixelRect& r) { dirty_ = forms::united(dirty_, r); }

forms::PixelRect HeadlessHost::takeDirty() {
    forms::PixelRect taken = dirty_;
    dirty_ = {};
    return taken;
}

// Answers at once with OK, so code that shows a message box carries on without waiting.
int HeadlessHost::messageBox(const forms::MessageBoxRequest& request) {
    messageBoxes_.push_back(request);
    return forms::vbOK;
}

void HeadlessHost::showTooltip(const forms::Tooltip* tip) {
    if (tip == nullptr) {
        tip_.reset();
        return;
    }
    const forms::ScreenObject& screen = app_.screen();
    forms::PixelRect area{0, 0, twipsToPixels(screen.Width()), twipsToPixels(screen.Height())};
    tip_ = ShownTip{tip->text(), tip->placedIn(area)};
}

// ownMeasurer_ is declared before app_, so it is already built when app_ is given it. A measurer
// passed in stays the caller's.
HeadlessApp::HeadlessApp(float screenWidth, float screenHeight, forms::TextMeasurer* measurer)
    : ownMeasurer_(measurer == nullptr ? std::make_unique<FixedTextMeasurer>() : nullptr),
      app_(clock_, measurer == nullptr ? *ownMeasurer_ : *measurer, forms::ScreenObject(screenWidth, screenHeight),
           "Kestavo"),
      host_(app_) {
    app_.setHost(host_);
}

// From 0, with ticks due at 100 and 200, advance(250) serves each at its own time and leaves the
// clock at 250.
void HeadlessApp::advance(std::int64_t ms) {
    std::int64_t target = clock_.nowMs() + ms;
    while (!app_.ended()) {
        std::optional<std::int64_t> next = app_.nextDeadline();
        if (!next || *next > target) break;
        // An overdue deadline is served at the present time; the clock does not run back to it.
        clock_.set(std::max(*next, clock_.nowMs()));
        app_.serveTimers();
    }
    clock_.set(target);
}

float HeadlessApp::windowX() const { return static_cast<float>(screenX_ - formLeft()); }
float HeadlessApp::windowY() const { return static_cast<float>(screenY_ - formTop()); }
double HeadlessApp::formLeft() const { return app_.form() != nullptr ? app_.form()->Left() : 0.0; }
double HeadlessApp::formTop() const { return app_.form() != nullptr ? app_.form()->Top() : 0.0; }

void HeadlessApp::moveTo(float x, float y) { moveOnScreen(formLeft() + x, formTop() + y); }

void HeadlessApp::moveOnScreen(double screenX, double screenY) {
    screenX_ = screenX;
    screenY_ = screenY;
    app_.mouseMove(windowX(), windowY(), buttons_, 0);
}

void HeadlessApp::press(std::int16_t button) {
    buttons_ = static_cast<std::int16_t>(buttons_ | button);
    app_.mouseDown(windowX(), windowY(), button, 0);
}

void HeadlessApp::release(std::int16_t button) {
    buttons_ = static_cast<std::int16_t>(buttons_ & ~button);
    app_.mouseUp(windowX(), windowY(), button, 0);
}

void HeadlessApp::clickAt(float x, float y) {
    moveTo(x, y);
    press(forms::vbLeftButton);
    release(forms::vbLeftButton);
}

void HeadlessApp::pressKey(std::int16_t keyCode, std::int16_t shift) { app_.keyDown(keyCode, shift); }

void HeadlessApp::type(std::string_view utf8) { app_.typeText(utf8); }

}  // namespace kestavo::headless
