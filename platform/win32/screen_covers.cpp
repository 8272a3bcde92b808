#include "platform/win32/screen_covers.h"

#include <windows.h>

#include <utility>

namespace kestavo::win32 {
namespace {

constexpr wchar_t kCoverClass[] = L"KestavoCover";

BOOL CALLBACK addOther(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) == 0) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<forms::PixelRect>*>(list)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return TRUE;
}

void registerCoverClass(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW coverClass{};
    coverClass.cbSize = sizeof(coverClass);
    coverClass.lpszClassName = kCoverClass;
    coverClass.hInstance = instance;
    coverClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    coverClass.lpfnWndProc = proc;
    ::RegisterClassExW(&coverClass);
}

}  // namespace

std::vector<forms::PixelRect> otherMonitors() {
    std::vector<forms::PixelRect> others;
    if (::GetSystemMetrics(SM_CMONITORS) <= 1) return others;
    ::EnumDisplayMonitors(nullptr, nullptr, &addOther, reinterpret_cast<LPARAM>(&others));
    return others;
}

struct ScreenCovers::Cover {
    ScreenCovers* owner = nullptr;
    forms::PixelRect monitor;
    KeptWindow kept;
};

ScreenCovers::ScreenCovers(HINSTANCE instance, std::function<void()> changed)
    : instance_(instance), changed_(std::move(changed)) {
    registerCoverClass(instance_, ::DefWindowProcW);
}

ScreenCovers::~ScreenCovers() {
    uncover();
    if (brush_ != nullptr) ::DeleteObject(brush_);
}

void ScreenCovers::cover(const std::vector<forms::PixelRect>& monitors, forms::Color color) {
    if (monitors.empty() && covers_.empty()) return;
    if (brush_ == nullptr || color != color_) {
        if (brush_ != nullptr) ::DeleteObject(brush_);
        color_ = color;
        // The runtime's colours are laid out as a COLORREF.
        brush_ = ::CreateSolidBrush(static_cast<COLORREF>(color));
    }
    while (covers_.size() > monitors.size()) {
        destroy(*covers_.back());
        covers_.pop_back();
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i == covers_.size()) {
            covers_.push_back(make(monitors[i]));
            continue;
        }
        Cover& cover = *covers_[i];
        cover.monitor = monitors[i];
        cover.kept.placeAt(monitors[i]);
        cover.kept.restore();
        ::InvalidateRect(cover.kept.window(), nullptr, TRUE);
    }
}

std::unique_ptr<ScreenCovers::Cover> ScreenCovers::make(const forms::PixelRect& monitor) {
    auto cover = std::make_unique<Cover>();
    cover->owner = this;
    cover->monitor = monitor;
    // Disabled and never activated: the keyboard stays with the form.
    HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"Kestavo",
                                    WS_POPUP | WS_DISABLED, monitor.x, monitor.y, monitor.width, monitor.height,
                                    nullptr, nullptr, instance_, nullptr);
    if (window == nullptr) return cover;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cover.get()));
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ScreenCovers::coverProc));
    cover->kept.adopt(window);
    cover->kept.placeAt(monitor);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    cover->kept.keepShown();
    return cover;
}

void ScreenCovers::destroy(Cover& cover) {
    HWND window = cover.kept.window();
    cover.kept.release();
    if (window != nullptr && ::IsWindow(window)) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
}

std::vector<HWND> ScreenCovers::windows() const {
    std::vector<HWND> all;
    for (const auto& cover : covers_) {
        if (cover->kept.window() != nullptr) all.push_back(cover->kept.window());
    }
    return all;
}

void ScreenCovers::keep() {
    for (auto& cover : covers_) {
        if (cover->kept.window() == nullptr || cover->kept.lost()) {
            destroy(*cover);
            cover = make(cover->monitor);
        } else if (cover->kept.disturbed()) {
            cover->kept.restore();
        }
    }
}

bool ScreenCovers::disturbed() const {
    for (const auto& cover : covers_) {
        if (cover->kept.window() == nullptr || cover->kept.disturbed()) return true;
    }
    return false;
}

std::intptr_t __stdcall ScreenCovers::coverProc(HWND hwnd, unsigned message, std::uintptr_t wParam,
                                                 std::intptr_t lParam) noexcept {
    auto* cover = reinterpret_cast<Cover*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (cover == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    KeptWindow& kept = cover->kept;
    if (kept.answersChanging(message, wParam, lParam)) return 0;
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        ::GetClientRect(hwnd, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, cover->owner->brush_);
        return 1;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATEANDEAT;
    case WM_ACTIVATE:
        // Activated all the same: the form takes the foreground back.
        if (LOWORD(wParam) != WA_INACTIVE) cover->owner->changed_();
        break;
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_DESTROY:
        return 0;
    case WM_NCDESTROY:
        // Destroyed by no call of ours: it is made anew.
        cover->owner->changed_();
        break;
    default:
        if (kept.mayTellOfChange(message, wParam) && kept.disturbed()) cover->owner->changed_();
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kestavo::win32
