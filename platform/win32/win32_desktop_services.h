#pragma once

#include "platform/desktop_services.h"
#include "platform/win32/task_switch_hook.h"

namespace kestavo::win32 {

// The three user32 calls, made exactly as asked; their results are ignored.
// While the screen-saver flag is set it also withholds the task-switching
// keys, which the flag no longer withholds on NT. It remembers whether a
// lock's effects are in force, so that a crashing process can undo them
// (see crash_guard.h).
class Win32DesktopServices : public DesktopServices {
public:
    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    bool withholdsTaskSwitching() const { return taskSwitchHook_.installed(); }

    // Releases as a release does, if this process confined the cursor or
    // set the screen-saver flag; gives the task-switching keys back.
    void releaseLeftovers();

private:
    bool confined_ = false;
    bool screenSaverSet_ = false;
    TaskSwitchHook taskSwitchHook_;
};

}  // namespace kestavo::win32
