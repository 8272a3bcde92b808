#pragma once

#include <vector>

#include "platform/forms/painter.h"

namespace kestavo::x11 {

// What two rectangles share; empty if nothing.
forms::PixelRect intersection(const forms::PixelRect& a, const forms::PixelRect& b);

// The part of `a` outside `b`, as at most four rectangles that do not
// overlap: the bands above and below `b`, then the pieces left and right
// of it.
std::vector<forms::PixelRect> difference(const forms::PixelRect& a, const forms::PixelRect& b);

}  // namespace kestavo::x11
