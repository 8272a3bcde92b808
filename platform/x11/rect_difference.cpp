#include "platform/x11/rect_difference.h"

#include <algorithm>

namespace kestavo::x11 {

forms::PixelRect intersection(const forms::PixelRect& a, const forms::PixelRect& b) {
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.right(), b.right());
    int bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

std::vector<forms::PixelRect> difference(const forms::PixelRect& a, const forms::PixelRect& b) {
    if (a.empty()) return {};
    forms::PixelRect shared = intersection(a, b);
    if (shared.empty()) return {a};
    std::vector<forms::PixelRect> out;
    auto add = [&](int x, int y, int width, int height) {
        if (width > 0 && height > 0) out.push_back({x, y, width, height});
    };
    add(a.x, a.y, a.width, shared.y - a.y);
    add(a.x, shared.bottom(), a.width, a.bottom() - shared.bottom());
    add(a.x, shared.y, shared.x - a.x, shared.height);
    add(shared.right(), shared.y, a.right() - shared.right(), shared.height);
    return out;
}

}  // namespace kestavo::x11
