#include "core/twips.h"
#include "platform/forms/controls.h"

namespace kestavo::forms {

// Without Stretch the image takes the size of each picture it is given; an
// empty picture leaves the box as it was.
void Image::Picture(PictureRef value) {
    picture_ = value ? std::move(value) : LoadPicture();
    invalidate();
    if (!stretch_ && !picture_->empty()) {
        setBox(Left(), Top(), pixelsToTwips(picture_->width), pixelsToTwips(picture_->height));
    }
}

void Image::Stretch(bool value) {
    stretch_ = value;
    invalidate();
}

void Image::paint(Painter& painter, const PixelRect& box) const {
    if (picture_->empty()) return;
    if (stretch_) {
        painter.drawPicture(*picture_, box);
    } else {
        painter.drawPicture(*picture_, {box.x, box.y, picture_->width, picture_->height});
    }
}

}  // namespace kestavo::forms
