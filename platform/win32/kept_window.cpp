#include "platform/win32/kept_window.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

// Bits that other calls change, each looked after on its own: shown,
// enabled, minimized and maximized; topmost.
constexpr LONG_PTR kLooseStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
constexpr LONG_PTR kLooseExStyles = WS_EX_TOPMOST;

// The styles as made, with the loose bits as they are now.
LONG_PTR kept(LONG_PTR made, LONG_PTR now, LONG_PTR loose) { return (made & ~loose) | (now & loose); }

bool hasRegion(HWND window) {
    RECT box;
    return ::GetWindowRgnBox(window, &box) != ERROR;
}

bool topLevel(HWND window) { return ::GetAncestor(window, GA_PARENT) == ::GetDesktopWindow(); }

bool at(HWND window, const forms::PixelRect& rect) {
    RECT now;
    ::GetWindowRect(window, &now);
    return now.left == rect.x && now.top == rect.y && now.right == rect.right() && now.bottom == rect.bottom();
}

}  // namespace

void KeptWindow::adopt(HWND window) {
    window_ = window;
    style_ = ::GetWindowLongPtrW(window, GWL_STYLE);
    exStyle_ = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    released_ = false;
}

bool KeptWindow::answersChanging(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const {
    if (message == WM_STYLECHANGING) {
        refuseStyleChange(wParam, *reinterpret_cast<STYLESTRUCT*>(lParam));
        return true;
    }
    if (message == WM_WINDOWPOSCHANGING) {
        refusePlacement(*reinterpret_cast<WINDOWPOS*>(lParam));
        return true;
    }
    return false;
}

void KeptWindow::refuseStyleChange(std::uintptr_t which, STYLESTRUCT& styles) const {
    if (released_ || window_ == nullptr) return;
    auto index = static_cast<int>(which);
    if (index == GWL_STYLE) styles.styleNew = static_cast<DWORD>(kept(style_, styles.styleOld, kLooseStyles));
    if (index == GWL_EXSTYLE) styles.styleNew = static_cast<DWORD>(kept(exStyle_, styles.styleOld, kLooseExStyles));
}

void KeptWindow::refusePlacement(WINDOWPOS& pos) const {
    if (released_) return;
    if (shown_) pos.flags &= ~SWP_HIDEWINDOW;
    if (!place_) return;
    if ((pos.flags & SWP_NOMOVE) == 0) {
        pos.x = place_->x;
        pos.y = place_->y;
    }
    if ((pos.flags & SWP_NOSIZE) == 0) {
        pos.cx = place_->width;
        pos.cy = place_->height;
    }
}

bool KeptWindow::mayTellOfChange(unsigned message, std::uintptr_t wParam) const {
    switch (message) {
    case WM_WINDOWPOSCHANGED:
    case WM_STYLECHANGED:
    case WM_ENABLE:
        return true;
    case WM_SHOWWINDOW:
        return wParam == FALSE;
    case WM_SIZE:
        return wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED;
    default:
        return false;
    }
}

bool KeptWindow::disabledAsWanted() const {
    bool disabled = (::GetWindowLongPtrW(window_, GWL_STYLE) & WS_DISABLED) != 0;
    bool madeDisabled = (style_ & WS_DISABLED) != 0;
    return disabled == madeDisabled || (disabled && disabledAllowed_);
}

bool KeptWindow::lost() const {
    return window_ != nullptr && !released_ && (!::IsWindow(window_) || !topLevel(window_));
}

bool KeptWindow::disturbed() const {
    if (window_ == nullptr || released_) return false;
    if (lost()) return true;
    LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_STYLE);
    LONG_PTR exStyle = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if (kept(style_, style, kLooseStyles) != style || kept(exStyle_, exStyle, kLooseExStyles) != exStyle) return true;
    if ((style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0 || (shown_ && (style & WS_VISIBLE) == 0)) return true;
    if (!disabledAsWanted() || hasRegion(window_)) return true;
    if (::GetWindow(window_, GW_OWNER) != nullptr) return true;
    return place_ && !at(window_, *place_);
}

void KeptWindow::restore() {
    if (window_ == nullptr || released_ || lost()) return;
    HWND window = window_;
    if (hasRegion(window)) ::SetWindowRgn(window, nullptr, TRUE);
    if (::GetWindow(window, GW_OWNER) != nullptr) ::SetWindowLongPtrW(window, GWLP_HWNDPARENT, 0);
    LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    bool restyled = false;
    if (kept(style_, style, kLooseStyles) != style) {
        ::SetWindowLongPtrW(window, GWL_STYLE, kept(style_, style, kLooseStyles));
        restyled = true;
    }
    if (kept(exStyle_, exStyle, kLooseExStyles) != exStyle) {
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, kept(exStyle_, exStyle, kLooseExStyles));
        restyled = true;
    }
    // Styles take effect on the frame only when told so.
    if (restyled) {
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (!disabledAsWanted()) ::EnableWindow(window, (style_ & WS_DISABLED) == 0);
    if (::IsIconic(window) || ::IsZoomed(window)) ::ShowWindow(window, SW_RESTORE);
    if (shown_ && !::IsWindowVisible(window)) ::ShowWindow(window, SW_SHOWNA);
    if (place_ && !at(window, *place_)) {
        ::SetWindowPos(window, nullptr, place_->x, place_->y, place_->width, place_->height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace kestavo::win32
