#pragma once

#include <array>

#include "platform/forms/painter.h"

namespace kestavo::win32 {

// A repaint of `dirty` where only `drawn` shows more than the form's back
// colour: the part that is drawn, and up to four bands around it that are
// plain fills. Together they cover `dirty` exactly once.
struct PaintSplit {
    forms::PixelRect drawn;
    std::array<forms::PixelRect, 4> plain;
};
PaintSplit splitPaint(const forms::PixelRect& dirty, const forms::PixelRect& drawn);

}  // namespace kestavo::win32
