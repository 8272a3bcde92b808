#include "platform/win32/win32_desktop_services.h"

#include <windows.h>

#include "platform/win32/release_clip.h"

namespace kestavo::win32 {
namespace {

ClipRect primaryScreen() { return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

// The virtual screen: the rectangle around every monitor.
ClipRect wholeDesktop() {
    int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void clipTo(const ClipRect& rect) {
    static_assert(sizeof(ClipRect) == sizeof(RECT), "ClipRect is laid out as a RECT");
    RECT native{rect.left, rect.top, rect.right, rect.bottom};
    ::ClipCursor(&native);
}

}  // namespace

void Win32DesktopServices::ClipCursor(const ClipRect* rect) {
    if (rect == nullptr) {
        ::ClipCursor(nullptr);
        confined_ = false;
        return;
    }
    ClipRect desktop = wholeDesktop();
    ClipRect applied = clipToApply(*rect, primaryScreen(), desktop);
    clipTo(applied);
    confined_ = applied != desktop;
}

void Win32DesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X,
                                        std::int32_t Y, std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) {
    ::SetWindowPos(reinterpret_cast<HWND>(hWnd), reinterpret_cast<HWND>(hWndInsertAfter), X, Y, cx, cy, uFlags);
}

void Win32DesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                 std::uint32_t fWinIni) {
    ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return;
    screenSaverSet_ = uiParam != 0;
    // Windows NT ignores the flag for task switching: the hook withholds
    // those keys for exactly as long as the flag is set.
    if (screenSaverSet_) {
        taskSwitchHook_.install();
    } else {
        taskSwitchHook_.remove();
    }
}

void Win32DesktopServices::releaseLeftovers() {
    if (confined_) {
        clipTo(wholeDesktop());
        confined_ = false;
    }
    if (screenSaverSet_) {
        UINT previous = 0;
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
        screenSaverSet_ = false;
    }
    taskSwitchHook_.remove();
}

}  // namespace kestavo::win32
