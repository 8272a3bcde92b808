#pragma once

#include "platform/desktop_services.h"

namespace kestavo::win32 {

// The three user32 calls, made exactly as asked; their results are ignored.
// It also remembers whether a lock's effects are in force, so that a
// crashing process can undo them (see crash_guard.h).
class Win32DesktopServices : public DesktopServices {
public:
    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    // Widens the confinement to the primary screen and clears the
    // screen-saver flag, if this process confined or set either.
    void releaseLeftovers();

private:
    bool confined_ = false;
    bool screenSaverSet_ = false;
};

}  // namespace kestavo::win32
