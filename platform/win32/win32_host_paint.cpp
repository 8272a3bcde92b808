// Painting the form's window. Outside its painted area the form shows
// nothing but its back colour (Application::paint), so that part of a
// repaint is a plain fill straight onto the window, and only the rest is
// drawn, through a back buffer of its own size: a lock costs the panel's
// pixels and a fill, not a screen-sized picture.
#include "platform/win32/win32_host.h"

#include <windows.h>

#include <algorithm>

#include "platform/forms/painted_area.h"
#include "platform/win32/paint_split.h"

namespace kestavo::win32 {
namespace {

// An opaque ExtTextOut with no text fills without making a brush.
void fill(HDC dc, const forms::PixelRect& rect, forms::Color color) {
    if (rect.empty()) return;
    RECT native{rect.x, rect.y, rect.right(), rect.bottom()};
    COLORREF oldColor = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &native, nullptr, 0, nullptr);
    ::SetBkColor(dc, oldColor);
}

}  // namespace

void Win32Host::paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    const forms::Form* form = app_.form();
    if (form == nullptr) {
        ::EndPaint(hwnd_, &ps);
        return;
    }
    forms::PixelRect dirty{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                           ps.rcPaint.bottom - ps.rcPaint.top};
    PaintSplit split = splitPaint(dirty, forms::paintedArea(app_));
    for (const forms::PixelRect& plain : split.plain) fill(dc, plain, form->BackColor());
    const forms::PixelRect& drawn = split.drawn;
    if (!drawn.empty()) {
        if (backBuffer_ == nullptr || drawn.width > bufferWidth_ || drawn.height > bufferHeight_) {
            if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
            bufferWidth_ = std::max(bufferWidth_, drawn.width);
            bufferHeight_ = std::max(bufferHeight_, drawn.height);
            backBuffer_ = ::CreateCompatibleBitmap(dc, bufferWidth_, bufferHeight_);
        }
        HDC buffer = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(buffer, backBuffer_);
        // The buffer's top left corner is the drawn part's.
        ::SetViewportOrgEx(buffer, -drawn.x, -drawn.y, nullptr);
        {
            GdiPainter painter(buffer, fonts_);
            app_.paint(painter, drawn);
        }
        ::BitBlt(dc, drawn.x, drawn.y, drawn.width, drawn.height, buffer, drawn.x, drawn.y, SRCCOPY);
        ::SelectObject(buffer, old);
        ::DeleteDC(buffer);
    }
    ::EndPaint(hwnd_, &ps);
}

}  // namespace kestavo::win32
