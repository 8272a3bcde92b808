#pragma once

#include "platform/forms/color.h"
#include "platform/forms/painter.h"

namespace kestavo::forms {

// The classic 3-D edge colours that buttons and edit boxes share.
inline constexpr Color kButtonFace = 0x00C8D0D4;  // 212, 208, 200
inline constexpr Color kEdgeHighlight = 0x00FFFFFF;
inline constexpr Color kEdgeLight = kButtonFace;
inline constexpr Color kEdgeShadow = 0x00808080;
inline constexpr Color kEdgeDarkShadow = 0x00404040;
// Selected text, as the classic scheme shows it: white on dark blue.
inline constexpr Color kHighlight = rgb(10, 36, 106);
inline constexpr Color kHighlightText = 0x00FFFFFF;

// A one-pixel frame: `topLeft` along the top and left edges, `bottomRight`
// along the others, which own the two corners where they meet.
inline void frame(Painter& p, const PixelRect& r, Color topLeft, Color bottomRight) {
    p.fillRect({r.x, r.y, r.width - 1, 1}, topLeft);
    p.fillRect({r.x, r.y, 1, r.height - 1}, topLeft);
    p.fillRect({r.x, r.bottom() - 1, r.width, 1}, bottomRight);
    p.fillRect({r.right() - 1, r.y, 1, r.height}, bottomRight);
}

inline PixelRect inset(const PixelRect& r, int by) {
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

}  // namespace kestavo::forms
