#pragma once

#include "platform/forms/picture.h"
#include "panel/skin/skin_source.h"  // the files themselves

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
