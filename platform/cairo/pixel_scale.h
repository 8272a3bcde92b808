#pragma once

#include <cmath>

#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

// Window pixels as device pixels at a display's scale (2 on a doubled
// output, 1.5 on a fractional one). Every edge goes to the nearest device
// pixel, halves away from zero as the fractional-scale protocol rounds a
// surface's size, so rectangles that meet in window pixels meet in device
// pixels too and nothing is drawn across a pixel's middle.
class PixelScale {
public:
    explicit PixelScale(double factor = 1.0) : factor_(factor) {}

    double factor() const { return factor_; }
    bool identity() const { return factor_ == 1.0; }
    int edge(double windowPixels) const { return static_cast<int>(std::lround(windowPixels * factor_)); }
    forms::PixelRect rect(const forms::PixelRect& r) const {
        int left = edge(r.x);
        int top = edge(r.y);
        return {left, top, edge(r.right()) - left, edge(r.bottom()) - top};
    }

private:
    double factor_;
};

}  // namespace kestavo::cairo_backend
