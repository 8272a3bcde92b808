#include "platform/forms/tooltip.h"

#include <algorithm>

#include "platform/forms/control.h"

namespace kestavo::forms {
namespace {

constexpr Color kTipBack = 0x00E1FFFF;  // pale yellow 255, 255, 225
constexpr Color kTipText = 0x00000000;
// Below the arrow's hot spot, clear of the arrow itself.
constexpr int kBelowPointer = 20;
constexpr int kAbovePointer = 2;
constexpr int kPadding = 3;
const Font kTipFont{};

// Where an edge goes so that `length` from it lies inside [start, end),
// moved the least; at `start` when it cannot fit.
int inside(int at, int length, int start, int end) { return std::max(start, std::min(at, end - length)); }

}  // namespace

void Tooltip::pointerOver(const Control* control, int x, int y, std::int64_t now) {
    const Control* tipped = control != nullptr && !control->ToolTipText().empty() ? control : nullptr;
    if (tipped == control_ && tipped != nullptr) {
        // Resting on the same control: the delay runs on, and the tip
        // appears beside the pointer where it is then.
        if (!visible_) {
            x_ = x;
            y_ = y;
        }
        return;
    }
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

bool Tooltip::serve(std::int64_t now, TextMeasurer& measurer) {
    if (control_ == nullptr) return false;
    if (!visible_ && now >= showAt_) {
        TextExtent extent = measurer.measure(text_, kTipFont);
        width_ = extent.width + 2 * kPadding + 2;
        height_ = extent.height + 2 * kPadding;
        visible_ = true;
        hideAt_ = now + kAutoPopMs;
        return true;
    }
    if (visible_ && now >= hideAt_) {
        // Gone for good until the pointer comes back onto the control.
        visible_ = false;
        showAt_ = INT64_MAX;
        return true;
    }
    return false;
}

PixelRect Tooltip::placedIn(const PixelRect& area) const {
    int y = y_ + kBelowPointer;
    if (y + height_ > area.bottom()) y = y_ - kAbovePointer - height_;
    return {inside(x_, width_, area.x, area.right()), inside(y, height_, area.y, area.bottom()), width_, height_};
}

void Tooltip::paint(Painter& painter, int x, int y) const {
    PixelRect r{x, y, width_, height_};
    painter.fillRect(r, kTipText);
    painter.fillRect({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kTipBack);
    painter.drawText(text_, kTipFont, kTipText, r.x + kPadding + 1, r.y + kPadding);
}

}  // namespace kestavo::forms
