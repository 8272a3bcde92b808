#pragma once

#include <utility>
#include <vector>

#include "platform/forms/painter.h"

struct HDC__;
struct HFONT__;

namespace kestavo::win32 {

// GDI fonts by the runtime's font description, made once each: face name,
// character set and weight as given, em height in pixels = points * 4 / 3.
class GdiFonts {
public:
    GdiFonts() = default;
    ~GdiFonts();
    GdiFonts(const GdiFonts&) = delete;
    GdiFonts& operator=(const GdiFonts&) = delete;

    HFONT__* get(const forms::Font& font);

private:
    std::vector<std::pair<forms::Font, HFONT__*>> fonts_;
};

// Text sizes from a memory DC, for labels that size themselves outside a paint.
class GdiTextMeasurer : public forms::TextMeasurer {
public:
    explicit GdiTextMeasurer(GdiFonts& fonts);
    ~GdiTextMeasurer() override;
    GdiTextMeasurer(const GdiTextMeasurer&) = delete;
    GdiTextMeasurer& operator=(const GdiTextMeasurer&) = delete;

    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;

private:
    GdiFonts& fonts_;
    HDC__* dc_;
};

// Draws the runtime's calls into a device context in window pixels.
class GdiPainter : public forms::Painter {
public:
    GdiPainter(HDC__* dc, GdiFonts& fonts);
    ~GdiPainter() override;
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;
    void pushClip(const forms::PixelRect& rect) override;
    void popClip() override;
    void fillRect(const forms::PixelRect& rect, forms::Color color) override;
    void line(int x1, int y1, int x2, int y2, forms::Color color) override;
    void drawPicture(const forms::Picture& picture, const forms::PixelRect& dest) override;
    void drawText(std::string_view utf8, const forms::Font& font, forms::Color color, int x, int y) override;

private:
    void applyClip();

    HDC__* dc_;
    GdiFonts& fonts_;
    HDC__* pictureDc_;
    std::vector<forms::PixelRect> clips_;
};

forms::TextExtent measureText(HDC__* dc, HFONT__* font, std::string_view utf8);

}  // namespace kestavo::win32
