#include "platform/win32/tooltip_window.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

constexpr wchar_t kTipClass[] = L"KestavoTip";

forms::PixelRect monitorAt(int x, int y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) {
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

TooltipWindow::TooltipWindow(HINSTANCE instance, GdiFonts& fonts) : instance_(instance), fonts_(fonts) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpszClassName = kTipClass;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpfnWndProc = &TooltipWindow::windowProc;
    ::RegisterClassExW(&windowClass);
}

TooltipWindow::~TooltipWindow() { show(nullptr, nullptr); }

// A new window for each tip: the form it belongs to may have been made
// anew since the last one.
void TooltipWindow::show(const forms::Tooltip* tip, HWND owner) {
    if (hwnd_ != nullptr) {
        HWND going = hwnd_;
        hwnd_ = nullptr;
        ::DestroyWindow(going);
    }
    tip_ = tip;
    if (tip == nullptr || owner == nullptr) return;
    forms::PixelRect r = tip->placedIn(monitorAt(tip->pointerX(), tip->pointerY()));
    hwnd_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTipClass, L"", WS_POPUP, r.x, r.y,
                              r.width, r.height, owner, nullptr, instance_, nullptr);
    if (hwnd_ == nullptr) return;
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowPos(hwnd_, HWND_TOPMOST, r.x, r.y, r.width, r.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

std::intptr_t __stdcall TooltipWindow::windowProc(HWND hwnd, unsigned message, std::uintptr_t wParam,
                                                  std::intptr_t lParam) noexcept {
    auto* self = reinterpret_cast<TooltipWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCHITTEST:
        // The pointer goes to the window beneath: the form, or another's.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (self != nullptr && self->hwnd_ == hwnd) {
            self->paint();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // Its owner went, and took it along.
        if (self != nullptr && self->hwnd_ == hwnd) self->hwnd_ = nullptr;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void TooltipWindow::paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    if (tip_ != nullptr) {
        GdiPainter painter(dc, fonts_);
        tip_->paint(painter, 0, 0);
    }
    ::EndPaint(hwnd_, &ps);
}

}  // namespace kestavo::win32
