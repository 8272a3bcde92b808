/*
 * Holds a label's text, font and colours, repaints on changes to them, and with AutoSize on refits
 * the box whenever the caption, the font or the setting itself changes.
 */
#include "core/twips.h"
#include "platform/forms/application.h"
#include "platform/forms/controls.h"

namespace kestavo::forms {

void Label::Caption(std::string_view value) {
    caption_ = value;
    // Runs before the fit, while the box still has its old size.
    invalidate();
    fitToCaption();
}

void Label::ForeColor(Color value) {
    foreColor_ = value;
    invalidate();
}

void Label::AutoSize(bool value) {
    autoSize_ = value;
    fitToCaption();
}

void Label::BackStyle(int value) {
    backStyle_ = value;
    invalidate();
}

void Label::BackColor(Color value) {
    backColor_ = value;
    invalidate();
}

void Label::Font(const forms::Font& value) {
    font_ = value;
    invalidate();
    fitToCaption();
}

// The box keeps its Left and Top and takes the caption's measured size.
void Label::fitToCaption() {
    // Without a form there is no application to supply a measurer, so the box stays as it is.
    if (!autoSize_ || form() == nullptr) return;
    TextExtent extent = form()->app().measurer().measure(caption_, font_);
    setBox(Left(), Top(), pixelsToTwips(extent.width), pixelsToTwips(extent.height));
}

void Label::paint(Painter& painter, const PixelRect& box) const {
    if (backStyle_ != 0) painter.fillRect(box, backColor_);
    painter.drawText(caption_, font_, foreColor_, box.x, box.y);
}

}  // namespace kestavo::forms
