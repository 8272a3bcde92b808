#include "platform/x11/monitor_bounds.h"

#include <algorithm>
#include <cstdint>

namespace kestavo::x11 {

std::optional<forms::PixelRect> monitorOnRoot(const forms::PixelRect& monitor, int rootWidth, int rootHeight) {
    // In 64 bits: a monitor may claim a size near the limits of an int.
    std::int64_t left = std::max<std::int64_t>(monitor.x, 0);
    std::int64_t top = std::max<std::int64_t>(monitor.y, 0);
    std::int64_t right = std::min<std::int64_t>(std::int64_t{monitor.x} + monitor.width, rootWidth);
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t{monitor.y} + monitor.height, rootHeight);
    if (right <= left || bottom <= top) return std::nullopt;
    return forms::PixelRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                            static_cast<int>(bottom - top)};
}

}  // namespace kestavo::x11
