#pragma once

#include <string_view>

#include "platform/forms/color.h"
#include "platform/forms/font.h"
#include "platform/forms/picture.h"

namespace kestavo::forms {

// Rectangles in window pixels: x and y of the top-left corner, then size.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < right() && py < bottom(); }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect united(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    int x = a.x < b.x ? a.x : b.x;
    int y = a.y < b.y ? a.y : b.y;
    int right = a.right() > b.right() ? a.right() : b.right();
    int bottom = a.bottom() > b.bottom() ? a.bottom() : b.bottom();
    return {x, y, right - x, bottom - y};
}

inline bool intersects(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Measures captions for labels with AutoSize; a backend supplies the real
// one, logic tests a fixed one.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual TextExtent measure(std::string_view utf8, const Font& font) = 0;
    // Once the window shows: loads now what texts shown later would load,
    // and gives back what starting up freed (Application::firstPaintShown).
    virtual void warmUp() {}
};

// What the forms runtime draws through. Coordinates are window pixels;
// every call is clipped to the current clip rectangle.
class Painter : public TextMeasurer {
public:
    virtual void pushClip(const PixelRect& rect) = 0;
    virtual void popClip() = 0;
    virtual void fillRect(const PixelRect& rect, Color color) = 0;
    // A 1-pixel line covering the pixels from (x1, y1) up to, but not
    // including, (x2, y2), as the runtime's Line draws.
    virtual void line(int x1, int y1, int x2, int y2, Color color) = 0;
    // The picture scaled to `dest` (natural size when dest has its size),
    // blended through its alpha, so an icon's transparent pixels show what
    // lies beneath.
    virtual void drawPicture(const Picture& picture, const PixelRect& dest) = 0;
    // Text with its layout box's top-left corner at (x, y).
    virtual void drawText(std::string_view utf8, const Font& font, Color color, int x, int y) = 0;
};

}  // namespace kestavo::forms
