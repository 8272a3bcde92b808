/*
 * Fills a box with its background, replays the lines drawn on it, and links added children to the
 * box and its form.
 */
#include "core/twips.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace kestavo::forms {

void PictureBox::BackColor(Color value) {
    backColor_ = value;
    invalidate();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, Color color) {
    // Kept in twips relative to the box, so every repaint can draw the line again wherever the box
    // then lies.
    persistentImage_.push_back({x1, y1, x2, y2, color});
    invalidate();
}

void PictureBox::add(Control& child) {
    children_.push_back(&child);
    child.attach(form(), this);
}

void PictureBox::paint(Painter& painter, const PixelRect& box) const {
    painter.fillRect(box, backColor_);
    for (const Stroke& s : persistentImage_) {
        painter.line(box.x + twipsToPixels(s.x1), box.y + twipsToPixels(s.y1), box.x + twipsToPixels(s.x2),
                     box.y + twipsToPixels(s.y2), s.color);
    }
}

}  // namespace kestavo::forms
