#include "platform/win32/paint_split.h"

#include <algorithm>

namespace kestavo::win32 {

PaintSplit splitPaint(const forms::PixelRect& dirty, const forms::PixelRect& drawn) {
    int left = std::max(dirty.x, drawn.x);
    int top = std::max(dirty.y, drawn.y);
    int right = std::min(dirty.right(), drawn.right());
    int bottom = std::min(dirty.bottom(), drawn.bottom());
    if (drawn.empty() || left >= right || top >= bottom) return {{}, {dirty, {}, {}, {}}};
    // Full-width bands above and below, then the two sides between them.
    return {{left, top, right - left, bottom - top},
            {forms::PixelRect{dirty.x, dirty.y, dirty.width, top - dirty.y},
             forms::PixelRect{dirty.x, bottom, dirty.width, dirty.bottom() - bottom},
             forms::PixelRect{dirty.x, top, left - dirty.x, bottom - top},
             forms::PixelRect{right, top, dirty.right() - right, bottom - top}}};
}

}  // namespace kestavo::win32
