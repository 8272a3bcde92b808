/*
 * Setters store a value and invalidate the button's box; painting later reads that state and
 * layers face, edges, centred caption and focus dots from back to front. The pressed flag changes
 * only the look and does not raise a click.
 */
#include "platform/forms/classic_look.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace kestavo::forms {
namespace {

constexpr Color kFrame = 0x00000000;
constexpr Color kText = 0x00000000;

void focusRect(Painter& p, const PixelRect& r) {
    // Steps of two leave gaps: from x = 4 with width 5, dots fall at 4, 6 and 8.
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
    // Calling an empty std::function throws, so the slot is tested first.
    if (keyCode == vbKeySpace && onClick) onClick();
}

void CommandButton::paint(Painter& painter, const PixelRect& box) const {
    painter.fillRect(box, kButtonFace);
    bool focused = form() != nullptr && form()->focused() == this;
    PixelRect edge = box;
    if (default_ || focused) {
        frame(painter, edge, kFrame, kFrame);
        // The outline uses up one pixel per side, so the 3-D edges start inside it.
        edge = inset(edge, 1);
    }
    // Raised: light top-left, dark bottom-right; pressed: flat and sunken.
    if (pressed_) {
        frame(painter, edge, kEdgeShadow, kEdgeShadow);
    } else {
        frame(painter, edge, kEdgeHighlight, kEdgeDarkShadow);
        frame(painter, inset(edge, 1), kEdgeLight, kEdgeShadow);
    }
    TextExtent extent = painter.measure(caption_, font_);
    int shift = pressed_ ? 1 : 0;
    // Centred in the whole box, so gaining focus does not move the caption: width 80 and text 31
    // give an offset of 24, or 25 when pressed.
    int x = box.x + (box.width - extent.width) / 2 + shift;
    int y = box.y + (box.height - extent.height) / 2 + shift;
    painter.drawText(caption_, font_, kText, x, y);
    if (focused) focusRect(painter, inset(box, 4));
}

}  // namespace kestavo::forms
