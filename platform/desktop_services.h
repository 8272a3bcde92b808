#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/clip_rect.h"

namespace kestavo {

// The system-wide effects of a lock, in the shapes of the three user32
// calls that make them. Callers never read a result: a call that fails
// changes nothing and is simply made again at its next occasion.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Confines the cursor to `rect` (screen pixels) from now on.
    virtual void ClipCursor(const ClipRect* rect) = 0;
    virtual void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) = 0;
    virtual void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                       std::uint32_t fWinIni) = 0;

    // Takes the keyboard and the pointer for the window alone, the step
    // before a lock shows anything: false, with the reason in `why`, when
    // another program keeps them. Where the lock's own effects take the
    // input by themselves (Windows, a Wayland session lock), it holds at once.
    virtual bool HoldInput(std::intptr_t /*hWnd*/, std::string& /*why*/) { return true; }
};

// What SystemParametersInfoA writes back through pvParam: the state before
// the call, 1 or 0, as a 32-bit integer; nothing for a null pointer.
inline void storePreviousState(void* pvParam, bool wasSet) {
    if (pvParam == nullptr) return;
    std::int32_t previous = wasSet ? 1 : 0;
    std::memcpy(pvParam, &previous, sizeof previous);
}

inline constexpr std::intptr_t HWND_TOPMOST = -1;
inline constexpr std::uint32_t SWP_NOSIZE = 0x0001;
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint32_t SPI_SETSCREENSAVERRUNNING = 97;
// The forms runtime's true, as the screen-saver flag takes it.
inline constexpr std::uint32_t kScreenSaverRunning = static_cast<std::uint32_t>(-1);

}  // namespace kestavo
