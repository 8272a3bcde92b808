/*
 * Measures text and draws text, fills, lines and pictures on GDI device contexts. Measurer and
 * painter borrow a GdiFonts, which owns the fonts and must outlive them, and both go through
 * measureText, so the same description is measured alike in and out of a paint. The painter also
 * borrows its DC, sets the text mode and alignment once, and keeps a stack of clips whose top is
 * the region in force. Drawing calls put back the objects and colours they changed.
 */
#include "platform/win32/gdi_painter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/forms/picture_stretch.h"
#include "platform/win32/wide_text.h"

namespace kestavo::win32 {
namespace {

// At 96 pixels to the inch a point is 4/3 of a pixel: 9 points give 12, 8.25 give 11, and 10 give
// 13.33, rounded to 13.
int emPixels(float points) { return static_cast<int>(std::lround(points * 4.0f / 3.0f)); }

// Rectangles that do not meet give a size of zero, not a negative one: 0 to 10 against 20 to 30
// gives x = 20, right = 10 and width max(0, -10) = 0.
forms::PixelRect intersect(const forms::PixelRect& a, const forms::PixelRect& b) {
    int x = std::max(a.x, b.x);
    int y = std::max(a.y, b.y);
    int right = std::min(a.right(), b.right());
    int bottom = std::min(a.bottom(), b.bottom());
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

// A top-down 32-bit DIB holding premultiplied BGRA, as AlphaBlend takes it.
HBITMAP pictureBitmap(const forms::Picture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Copies no more than the picture holds or the bitmap has room for: 10 by 10 with only 80
    // pixels copies 80.
    std::size_t count = std::min(picture.pixels.size(), static_cast<std::size_t>(picture.width) * picture.height);
    if (bitmap != nullptr) std::memcpy(bits, picture.pixels.data(), count * sizeof(std::uint32_t));
    return bitmap;
}

}  // namespace

GdiFonts::~GdiFonts() {
    for (auto& entry : fonts_) ::DeleteObject(entry.second);
}

// Searches by the whole description; a miss makes the font and keeps it until the destructor, so
// callers may select the handle but must not delete it.
HFONT GdiFonts::get(const forms::Font& font) {
    for (auto& entry : fonts_) {
        if (entry.first == font) return entry.second;
    }
    // A negative height asks for the em, as a point size does.
    HFONT made = ::CreateFontW(-emPixels(font.sizePoints), 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                               static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, toWide(font.family).c_str());
    fonts_.emplace_back(font, made);
    return made;
}

forms::TextExtent measureText(HDC dc, HFONT font, std::string_view utf8) {
    HGDIOBJ old = ::SelectObject(dc, font);
    std::wstring wide = toWide(utf8);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    // Empty text has no extent but still takes up a line: the width stays 0 and the height comes
    // from the font.
    if (wide.empty()) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    ::SelectObject(dc, old);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

GdiTextMeasurer::GdiTextMeasurer(GdiFonts& fonts) : fonts_(fonts), dc_(::CreateCompatibleDC(nullptr)) {}

GdiTextMeasurer::~GdiTextMeasurer() { ::DeleteDC(dc_); }

forms::TextExtent GdiTextMeasurer::measure(std::string_view utf8, const forms::Font& font) {
    return measureText(dc_, fonts_.get(font), utf8);
}

GdiPainter::GdiPainter(HDC dc, GdiFonts& fonts) : dc_(dc), fonts_(fonts), pictureDc_(::CreateCompatibleDC(dc)) {
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

// The DC belongs to the caller, so it goes back without our clip region; only the memory DC is
// ours to delete.
GdiPainter::~GdiPainter() {
    ::SelectClipRgn(dc_, nullptr);
    ::DeleteDC(pictureDc_);
}

forms::TextExtent GdiPainter::measure(std::string_view utf8, const forms::Font& font) {
    return measureText(dc_, fonts_.get(font), utf8);
}

void GdiPainter::pushClip(const forms::PixelRect& rect) {
    // Each entry is already cut to the one below it, so the top alone is the whole clip and a pop
    // has nothing to recompute.
    clips_.push_back(clips_.empty() ? rect : intersect(clips_.back(), rect));
    applyClip();
}

void GdiPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void GdiPainter::applyClip() {
    if (clips_.empty()) {
        ::SelectClipRgn(dc_, nullptr);
        return;
    }
    const forms::PixelRect& r = clips_.back();
    // A clip region is in device pixels, which the viewport's origin moves.
    POINT origin{};
    ::GetViewportOrgEx(dc_, &origin);
    // With the viewport's origin at (5, 0), a clip from x = 10 to 30 becomes 15 to 35.
    // SelectClipRgn takes a copy, so the region can be deleted at once.
    HRGN region = ::CreateRectRgn(r.x + origin.x, r.y + origin.y, r.right() + origin.x, r.bottom() + origin.y);
    ::SelectClipRgn(dc_, region);
    ::DeleteObject(region);
}

// An opaque ExtTextOut with no text fills without making a brush.
void GdiPainter::fillRect(const forms::PixelRect& rect, forms::Color color) {
    if (rect.empty()) return;
    RECT native{rect.x, rect.y, rect.right(), rect.bottom()};
    COLORREF oldColor = ::SetBkColor(dc_, color);
    ::ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &native, nullptr, 0, nullptr);
    ::SetBkColor(dc_, oldColor);
}

// LineTo leaves out the end point, as the runtime's line does.
void GdiPainter::line(int x1, int y1, int x2, int y2, forms::Color color) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = ::SelectObject(dc_, pen);
    ::MoveToEx(dc_, x1, y1, nullptr);
    ::LineTo(dc_, x2, y2);
    ::SelectObject(dc_, oldPen);
    ::DeleteObject(pen);
}

// A stretched picture is resized by the runtime's rule first, then blended
// pixel for pixel: GDI's own stretch picks other source pixels.
void GdiPainter::drawPicture(const forms::Picture& picture, const forms::PixelRect& dest) {
    if (picture.empty() || dest.empty()) return;
    forms::Picture stretched;
    const forms::Picture* shown = &picture;
    // A 100 by 50 picture for a 200 by 100 place is stretched; equal sizes skip that copy.
    // `stretched` is declared outside the block because `shown` may point to it until the end.
    if (dest.width != picture.width || dest.height != picture.height) {
        stretched = forms::stretchPicture(picture, dest.width, dest.height);
        shown = &stretched;
    }
    HBITMAP bitmap = pictureBitmap(*shown);
    if (bitmap == nullptr) return;
    HGDIOBJ old = ::SelectObject(pictureDc_, bitmap);
    // The constant alpha of 255 leaves the blending to each pixel's own alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc_, dest.x, dest.y, dest.width, dest.height, pictureDc_, 0, 0, dest.width, dest.height, blend);
    ::SelectObject(pictureDc_, old);
    ::DeleteObject(bitmap);
}

void GdiPainter::drawText(std::string_view utf8, const forms::Font& font, forms::Color color, int x, int y) {
    std::wstring wide = toWide(utf8);
    HGDIOBJ oldFont = ::SelectObject(dc_, fonts_.get(font));
    COLORREF oldColor = ::SetTextColor(dc_, color);
    ::TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
    ::SetTextColor(dc_, oldColor);
    ::SelectObject(dc_, oldFont);
}

}  // namespace kestavo::win32
