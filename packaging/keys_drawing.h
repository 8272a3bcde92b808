#pragma once

#include <cairo.h>

namespace kestavo::packaging {

// The skin's pair of crossed keys, the gold one over the silver one, drawn
// with curves instead of pixels so that a desktop's large icon looks drawn
// for its size. `side` is the square's side in device pixels; the shapes
// follow the 32-pixel icon's, so every size shows the same picture.
void drawKeys(cairo_t* cr, int side);

}  // namespace kestavo::packaging
