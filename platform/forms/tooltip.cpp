/*
 * Runs a hover tip as a small state machine on times that the caller passes in. pointerOver arms a
 * control and stores its text and the pointer position, deadline tells when serve next has
 * something to do, and serve shows or hides the tip once that time has come. paint then places the
 * stored text from the stored position.
 */
#include "platform/forms/tooltip.h"

#include <algorithm>

#include "platform/forms/control.h"

namespace kestavo::forms {
namespace {

constexpr Color kTipBack = 0x00E1FFFF;  // pale yellow 255, 255, 225
constexpr Color kTipText = 0x00000000;
constexpr int kBelowPointer = 20;
constexpr int kPadding = 3;
const Font kTipFont{};

}  // namespace

void Tooltip::pointerOver(const Control* control, int x, int y, std::int64_t now) {
    const Control* tipped = control != nullptr && !control->ToolTipText().empty() ? control : nullptr;
    // Moves within one control neither restart the delay nor shift the tip.
    if (tipped == control_ && tipped != nullptr) return;  // resting on the same control
    hide();
    control_ = tipped;
    if (tipped == nullptr) return;
    text_ = tipped->ToolTipText();
    x_ = x;
    y_ = y;
    showAt_ = now + kInitialDelayMs;
}

void Tooltip::hide() {
    control_ = nullptr;
    visible_ = false;
}

std::optional<std::int64_t> Tooltip::deadline() const {
    if (control_ == nullptr) return std::nullopt;
    return visible_ ? hideAt_ : showAt_;
}

bool Tooltip::serve(std::int64_t now) {
    if (control_ == nullptr) return false;
    if (!visible_ && now >= showAt_) {
        visible_ = true;
        // Counted from the actual showing, so a late call does not shorten the tip's time.
        hideAt_ = now + kAutoPopMs;
        return true;
    }
    if (visible_ && now >= hideAt_) {
        // Gone for good until the pointer comes back onto the control.
        visible_ = false;
        // control_ stays set, so further moves on it arm nothing.
        showAt_ = INT64_MAX;
        return true;
    }
    return false;
}

PixelRect Tooltip::box(TextMeasurer& measurer, const PixelRect& window) const {
    TextExtent extent = measurer.measure(text_, kTipFont);
    // The extra 2 leave a pixel at either side for the border: text 40 wide gives 48.
    int width = extent.width + 2 * kPadding + 2;
    int height = extent.height + 2 * kPadding;
    int x = std::clamp(x_, 0, std::max(0, window.width - width));
    int y = y_ + kBelowPointer;
    if (y + height > window.height) y = std::max(0, y_ - height - 2);
    return {x, y, width, height};
}

void Tooltip::paint(Painter& painter, const PixelRect& window) const {
    if (!visible_) return;
    PixelRect r = box(painter, window);
    painter.fillRect(r, kTipText);
    painter.fillRect({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kTipBack);
    painter.drawText(text_, kTipFont, kTipText, r.x + kPadding + 1, r.y + kPadding);
}

}  // namespace kestavo::forms
