#include "platform/forms/control.h"

#include "core/twips.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace kestavo::forms {

void Control::Visible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    invalidate();
}

// A control on the window itself keeps its pixel size wherever it stands, as
// the window does, so the panel looks the same locked and unlocked; inside a
// container the right and bottom edges are summed in twips and divided once.
PixelRect Control::windowPixelBox() const {
    int x = twipsToPixels(left_);
    int y = twipsToPixels(top_);
    if (container_ == nullptr) return {x, y, twipsToPixels(width_), twipsToPixels(height_)};
    PixelRect outer = container_->windowPixelBox();
    return {outer.x + x, outer.y + y, edgeToPixels(left_, width_) - x, edgeToPixels(top_, height_) - y};
}

void Control::invalidate() const {
    if (form_ != nullptr) form_->invalidate(windowPixelBox());
}

void Control::setBox(float left, float top, float width, float height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    invalidate();
}

}  // namespace kestavo::forms
