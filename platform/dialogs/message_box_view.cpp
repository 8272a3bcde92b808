/*
 * Lays out, paints and runs a small message box with one OK button. The constructor splits the
 * prompt and fixes all rectangles from the measured text; paint and the mouse methods then share
 * them. Input only changes the pressed and dismissed flags, and the caller repaints the returned
 * rectangle and polls dismissed().
 */
#include "platform/dialogs/message_box_view.h"

#include <algorithm>

#include "platform/forms/classic_look.h"
#include "platform/forms/events.h"

namespace kestavo::dialogs {
namespace {

constexpr int kTitleStrip = 20;
constexpr int kPad = 14;
constexpr int kIcon = 32;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr forms::Color kTitleColor = 0x00800000;  // navy
constexpr forms::Color kBlue = 0x00D06020;
constexpr forms::Color kWhite = 0x00FFFFFF;
constexpr forms::Color kBlack = 0x00000000;
constexpr const char* kOkCaption = "确定";

const forms::Font& font() {
    static const forms::Font f{};
    return f;
}

// A blue disc bearing a white "i", drawn row by row.
void paintInformationIcon(forms::Painter& p, const forms::PixelRect& box) {
    const int r = box.width / 2;
    for (int row = 0; row < box.height; ++row) {
        int dy = row - r;
        // Finds the widest half-chord that stays within the circle. With r = 16, row 1 has dy =
        // -15, leaving 256 - 225 = 31, so half is 5 and the strip 10 pixels wide; row 0 gets none.
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r * r) ++half;
        if (half > 0) p.fillRect({box.x + r - half, box.y + row, 2 * half, 1}, kBlue);
    }
    p.fillRect({box.x + r - 2, box.y + 7, 4, 4}, kWhite);
    p.fillRect({box.x + r - 2, box.y + 13, 4, 12}, kWhite);
}

}  // namespace

MessageBoxView::MessageBoxView(forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request)
    : title_(request.title) {
    std::string line;
    // The added carriage return flushes the last line, so even an empty prompt yields one line.
    // Line feeds are dropped, which makes a CR LF pair a single break.
    for (char c : request.prompt + '\r') {
        if (c == '\r') {
            lines_.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    int textWidth = 0;
    for (const std::string& l : lines_) {
        // A blank line is measured as a space, so that it still has a height to contribute.
        forms::TextExtent extent = measurer.measure(l.empty() ? " " : l, font());
        textWidth = std::max(textWidth, extent.width);
        lineHeight_ = std::max(lineHeight_, extent.height + 2);
    }
    int top = kTitleStrip + kPad;
    icon_ = {kPad, top, kIcon, kIcon};
    text_ = {icon_.right() + kPad, top, textWidth, lineHeight_ * static_cast<int>(lines_.size())};
    int bodyBottom = top + std::max(icon_.height, text_.height);
    width_ = std::max(text_.right() + kPad, 180);
    button_ = {(width_ - kButtonW) / 2, bodyBottom + kPad, kButtonW, kButtonH};
    height_ = button_.bottom() + kPad;
}

void MessageBoxView::paint(forms::Painter& p, const forms::PixelRect& dirty) const {
    p.pushClip(dirty);
    const forms::PixelRect whole{0, 0, width_, height_};
    p.fillRect(whole, forms::kButtonFace);
    forms::frame(p, whole, forms::kEdgeHighlight, forms::kEdgeDarkShadow);
    p.fillRect({1, 1, width_ - 2, kTitleStrip - 1}, kTitleColor);
    p.drawText(title_, font(), kWhite, 6, 4);
    paintInformationIcon(p, icon_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        p.drawText(lines_[i], font(), kBlack, text_.x, text_.y + lineHeight_ * static_cast<int>(i));
    }
    // Swapping the light and dark edges makes the button look sunken, and the caption moves one
    // pixel down and right with it.
    if (pressed_) {
        forms::frame(p, button_, forms::kEdgeDarkShadow, forms::kEdgeHighlight);
    } else {
        forms::frame(p, button_, forms::kEdgeHighlight, forms::kEdgeDarkShadow);
        forms::frame(p, forms::inset(button_, 1), forms::kEdgeLight, forms::kEdgeShadow);
    }
    forms::TextExtent ok = p.measure(kOkCaption, font());
    int shift = pressed_ ? 1 : 0;
    p.drawText(kOkCaption, font(), kBlack, button_.x + (button_.width - ok.width) / 2 + shift,
               button_.y + (button_.height - ok.height) / 2 + shift);
    p.popClip();
}

forms::PixelRect MessageBoxView::press(int x, int y) {
    if (!button_.contains(x, y)) return {};
    pressed_ = true;
    return button_;
}

forms::PixelRect MessageBoxView::release(int x, int y) {
    if (!pressed_) return {};
    pressed_ = false;
    // Letting go outside the button cancels the press. The button is returned either way, since
    // its raised look must be painted again.
    if (button_.contains(x, y)) dismissed_ = true;
    return button_;
}

void MessageBoxView::key(std::int16_t keyCode) {
    if (keyCode == forms::vbKeyReturn || keyCode == forms::vbKeyEscape || keyCode == forms::vbKeySpace) {
        dismissed_ = true;
    }
}

}  // namespace kestavo::dialogs
