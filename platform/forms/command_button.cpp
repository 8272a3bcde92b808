#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace kestavo::forms {
namespace {

// The classic raised look: light top-left, dark bottom-right edges.
constexpr Color kFace = 0x00C8D0D4;       // 212, 208, 200
constexpr Color kHighlight = 0x00FFFFFF;
constexpr Color kLight = 0x00C8D0D4;
constexpr Color kShadow = 0x00808080;
constexpr Color kDarkShadow = 0x00404040;
constexpr Color kFrame = 0x00000000;
constexpr Color kText = 0x00000000;

void frame(Painter& p, const PixelRect& r, Color topLeft, Color bottomRight) {
    p.fillRect({r.x, r.y, r.width - 1, 1}, topLeft);
    p.fillRect({r.x, r.y, 1, r.height - 1}, topLeft);
    p.fillRect({r.x, r.bottom() - 1, r.width, 1}, bottomRight);
    p.fillRect({r.right() - 1, r.y, 1, r.height}, bottomRight);
}

PixelRect inset(const PixelRect& r, int by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

void focusRect(Painter& p, const PixelRect& r) {
    for (int x = r.x; x < r.right(); x += 2) {
        p.fillRect({x, r.y, 1, 1}, kText);
        p.fillRect({x, r.bottom() - 1, 1, 1}, kText);
    }
    for (int y = r.y; y < r.bottom(); y += 2) {
        p.fillRect({r.x, y, 1, 1}, kText);
        p.fillRect({r.right() - 1, y, 1, 1}, kText);
    }
}

}  // namespace

void CommandButton::Caption(std::string_view value) {
    caption_ = value;
    invalidate();
}

void CommandButton::Default(bool value) {
    default_ = value;
    invalidate();
}

void CommandButton::Font(const forms::Font& value) {
    font_ = value;
    invalidate();
}

void CommandButton::pressed(bool value) {
    if (pressed_ == value) return;
    pressed_ = value;
    invalidate();
}

void CommandButton::keyDown(std::int16_t keyCode, std::int16_t) {
    if (keyCode == vbKeySpace && onClick) onClick();
}

void CommandButton::paint(Painter& painter, const PixelRect& box) const {
    painter.fillRect(box, kFace);
    bool focused = form() != nullptr && form()->focused() == this;
    PixelRect edge = box;
    if (default_ || focused) {
        frame(painter, edge, kFrame, kFrame);
        edge = inset(edge, 1);
    }
    if (pressed_) {
        frame(painter, edge, kShadow, kShadow);
    } else {
        frame(painter, edge, kHighlight, kDarkShadow);
        frame(painter, inset(edge, 1), kLight, kShadow);
    }
    TextExtent extent = painter.measure(caption_, font_);
    int shift = pressed_ ? 1 : 0;
    int x = box.x + (box.width - extent.width) / 2 + shift;
    int y = box.y + (box.height - extent.height) / 2 + shift;
    painter.drawText(caption_, font_, kText, x, y);
    if (focused) focusRect(painter, inset(box, 4));
}

}  // namespace kestavo::forms
