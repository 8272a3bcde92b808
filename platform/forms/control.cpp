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

PixelRect Control::windowPixelBox() const {
    int originX = 0;
    int originY = 0;
    if (container_ != nullptr) {
        PixelRect outer = container_->windowPixelBox();
        originX = outer.x;
        originY = outer.y;
    }
    int x = twipsToPixels(left_);
    int y = twipsToPixels(top_);
    return {originX + x, originY + y, edgeToPixels(left_, width_) - x, edgeToPixels(top_, height_) - y};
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
