#include "platform/win32/win32_desktop_services.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

RECT primaryScreen() { return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

void Win32DesktopServices::ClipCursor(const ClipRect* rect) {
    static_assert(sizeof(ClipRect) == sizeof(RECT), "ClipRect is laid out as a RECT");
    if (rect == nullptr) {
        ::ClipCursor(nullptr);
        confined_ = false;
        return;
    }
    RECT native{rect->left, rect->top, rect->right, rect->bottom};
    ::ClipCursor(&native);
    RECT screen = primaryScreen();
    confined_ = !::EqualRect(&native, &screen);
}

void Win32DesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X,
                                        std::int32_t Y, std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) {
    ::SetWindowPos(reinterpret_cast<HWND>(hWnd), reinterpret_cast<HWND>(hWndInsertAfter), X, Y, cx, cy, uFlags);
}

void Win32DesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                 std::uint32_t fWinIni) {
    ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
    if (uiAction == SPI_SETSCREENSAVERRUNNING) screenSaverSet_ = uiParam != 0;
}

void Win32DesktopServices::releaseLeftovers() {
    if (confined_) {
        RECT screen = primaryScreen();
        ::ClipCursor(&screen);
        confined_ = false;
    }
    if (screenSaverSet_) {
        UINT previous = 0;
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
        screenSaverSet_ = false;
    }
}

}  // namespace kestavo::win32
