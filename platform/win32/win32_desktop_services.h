#pragma once

#include <optional>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/win32/desktop_watch.h"
#include "platform/win32/task_switch_hook.h"

struct HWND__;

namespace kestavo::win32 {

// The rectangles that a release chooses between (release_clip.h), as the
// system's metrics give them: GetSystemMetrics, or a test's stand-in.
struct Screens {
    ClipRect primary;
    // The virtual screen: the rectangle around every monitor.
    ClipRect wholeDesktop;
};
Screens readScreens(int (*metric)(int index));

// The three user32 calls, made exactly as asked; their results are ignored.
//
// Each call also says what the lock wants, and that is kept: the cursor
// confined to the rectangle asked for, the form's window (with the covers
// of the other monitors just below it) above every other program's, and
// while the screen-saver flag is set the form in the foreground, so that
// the keyboard reaches no other program. `holds` tells whether all of that
// is in force; a topmost call puts back whatever is lost. While the flag is
// set it also withholds the task-switching keys, which the flag no longer
// withholds on NT, and has the watch report every change that may undo
// the lock.
//
// The flag is set and cleared only by the panel that locked: a release
// that did not follow this process's lock leaves it to whoever set it.
// What is in force is remembered, so that a crashing process can undo it
// (see crash_guard.h).
class Win32DesktopServices : public DesktopServices {
public:
    explicit Win32DesktopServices(DesktopWatch& watch);

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    // Monitors changed: the primary screen and the whole desktop are read again.
    void displayChanged();
    // Windows of ours kept just below the form, above every other.
    void keepBelowForm(std::vector<HWND__*> windows);
    // The form's window was asked to be topmost.
    bool formTopmost() const { return form_ != nullptr; }
    // Every effect of a lock that is wanted is in force; true while unlocked.
    bool holds() const;

    bool withholdsTaskSwitching() const { return taskSwitchHook_.installed(); }

    // Releases as a release does, if this process confined the cursor or
    // set the screen-saver flag; gives the task-switching keys back and
    // takes the watch's hooks away. For a program that is ending.
    void releaseLeftovers();

private:
    bool locked() const { return confinement_.has_value() || screenSaverSet_; }
    bool onTop(HWND__* window) const;
    bool raised() const;
    void placeBelowForm() const;
    void restoreLost();

    DesktopWatch& watch_;
    Screens screens_{};
    std::optional<ClipRect> confinement_;
    HWND__* form_ = nullptr;
    std::vector<HWND__*> belowForm_;
    bool screenSaverSet_ = false;
    TaskSwitchHook taskSwitchHook_;
};

}  // namespace kestavo::win32
