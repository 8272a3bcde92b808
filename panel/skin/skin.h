#pragma once

#include "platform/forms/picture.h"
#include "skin_files.h"  // raw bytes: keys_ico(), title_left_bmp(), ...

namespace kestavo::skin {

// The panel's skin pictures, decoded on first use. Each call returns the
// same shared object, so images given one picture share it.
forms::PictureRef keysIcon();
forms::PictureRef titleLeft();
forms::PictureRef titleMiddle();
forms::PictureRef titleRight();
forms::PictureRef closeHover();
forms::PictureRef bottomLeft();
forms::PictureRef bottomMiddle();
forms::PictureRef bottomRight();
forms::PictureRef edgeLeft();
forms::PictureRef edgeRight();

}  // namespace kestavo::skin
