#pragma once

#include <ostream>

#include "platform/forms/painter.h"

namespace kestavo::forms {

// How a failing test shows a rectangle: WxH+X+Y, as X geometries read.
inline void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

}  // namespace kestavo::forms
