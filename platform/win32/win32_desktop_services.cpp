#include "platform/win32/win32_desktop_services.h"

#include <windows.h>

#include <utility>

#include "platform/win32/release_clip.h"

namespace kestavo::win32 {
namespace {

void clipTo(const ClipRect& rect) {
    static_assert(sizeof(ClipRect) == sizeof(RECT), "ClipRect is laid out as a RECT");
    RECT native{rect.left, rect.top, rect.right, rect.bottom};
    ::ClipCursor(&native);
}

ClipRect currentClip() {
    RECT now{};
    ::GetClipCursor(&now);
    return {now.left, now.top, now.right, now.bottom};
}

// Windows of this thread: the form, its covers and the boxes it owns.
bool ours(HWND window) { return ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId(); }

// The keyboard goes to the foreground window: the form, or a box it owns.
bool inForeground(HWND form) {
    HWND foreground = ::GetForegroundWindow();
    return foreground != nullptr && (foreground == form || ::GetWindow(foreground, GW_OWNER) == form);
}

}  // namespace

Screens readScreens(int (*metric)(int index)) {
    int left = metric(SM_XVIRTUALSCREEN);
    int top = metric(SM_YVIRTUALSCREEN);
    return {{0, 0, metric(SM_CXSCREEN), metric(SM_CYSCREEN)},
            {left, top, left + metric(SM_CXVIRTUALSCREEN), top + metric(SM_CYVIRTUALSCREEN)}};
}

Win32DesktopServices::Win32DesktopServices(DesktopWatch& watch) : watch_(watch) { displayChanged(); }

void Win32DesktopServices::displayChanged() { screens_ = readScreens(&::GetSystemMetrics); }

// A call that would change nothing is not made: Timer1 asks again on every
// tick, and under Wine each confinement and each raise costs the X server
// and the wineserver many round trips.
void Win32DesktopServices::ClipCursor(const ClipRect* rect) {
    if (rect == nullptr) {
        ::ClipCursor(nullptr);
        confinement_.reset();
    } else {
        ClipRect applied = clipToApply(*rect, screens_.primary, screens_.wholeDesktop);
        if (currentClip() != applied) clipTo(applied);
        confinement_ = applied;
        if (applied == screens_.wholeDesktop) confinement_.reset();
    }
    watch_.watchPointer(confinement_ ? &*confinement_ : nullptr);
}

void Win32DesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X,
                                        std::int32_t Y, std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) {
    HWND window = reinterpret_cast<HWND>(hWnd);
    HWND after = reinterpret_cast<HWND>(hWndInsertAfter);
    bool raiseOnly = after == HWND_TOPMOST && uFlags == (SWP_NOMOVE | SWP_NOSIZE);
    if (!(raiseOnly && window == form_ && raised() && inForeground(window))) {
        ::SetWindowPos(window, after, X, Y, cx, cy, uFlags);
    }
    if (after != HWND_TOPMOST) return;
    form_ = window;
    placeBelowForm();
    restoreLost();
}

void Win32DesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                 std::uint32_t fWinIni) {
    bool screenSaver = uiAction == SPI_SETSCREENSAVERRUNNING;
    if (screenSaver && uiParam == 0 && !screenSaverSet_) {
        // Not ours to clear: another program, or another panel's lock, set it.
        storePreviousState(pvParam, false);
        return;
    }
    ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
    if (!screenSaver) return;
    screenSaverSet_ = uiParam != 0;
    // Windows NT ignores the flag for task switching: the hook withholds
    // those keys for exactly as long as the flag is set.
    if (screenSaverSet_) {
        taskSwitchHook_.install();
    } else {
        taskSwitchHook_.remove();
    }
    watch_.watchWindows(screenSaverSet_);
}

void Win32DesktopServices::keepBelowForm(std::vector<HWND__*> windows) {
    belowForm_ = std::move(windows);
    placeBelowForm();
}

void Win32DesktopServices::placeBelowForm() const {
    if (form_ == nullptr) return;
    HWND above = form_;
    for (HWND window : belowForm_) {
        if (::GetWindow(above, GW_HWNDNEXT) != window) {
            ::SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        above = window;
    }
}

bool Win32DesktopServices::onTop(HWND window) const {
    for (HWND above = ::GetWindow(window, GW_HWNDPREV); above != nullptr; above = ::GetWindow(above, GW_HWNDPREV)) {
        if (::IsWindowVisible(above) && !ours(above)) return false;
    }
    return true;
}

// The form topmost with nothing of another program above it, and the
// covers right below it.
bool Win32DesktopServices::raised() const {
    if (form_ == nullptr || !::IsWindow(form_) || (::GetWindowLongPtrW(form_, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) {
        return false;
    }
    if (!onTop(form_)) return false;
    HWND above = form_;
    for (HWND window : belowForm_) {
        if (::GetWindow(above, GW_HWNDNEXT) != window) return false;
        above = window;
    }
    return true;
}

bool Win32DesktopServices::holds() const {
    if (!locked()) return true;
    if (confinement_ && currentClip() != *confinement_) return false;
    if (form_ == nullptr) return true;
    return raised() && (!screenSaverSet_ || inForeground(form_));
}

// A topmost call activates the form; where the system let another window
// keep the foreground, or took the confinement with it, both come back.
void Win32DesktopServices::restoreLost() {
    if (!locked()) return;
    if (screenSaverSet_ && !inForeground(form_)) ::SetForegroundWindow(form_);
    if (confinement_ && currentClip() != *confinement_) clipTo(*confinement_);
}

void Win32DesktopServices::releaseLeftovers() {
    if (confinement_) {
        clipTo(screens_.wholeDesktop);
        confinement_.reset();
        watch_.watchPointer(nullptr);
    }
    if (screenSaverSet_) {
        UINT previous = 0;
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
        screenSaverSet_ = false;
    }
    taskSwitchHook_.remove();
    watch_.unhookAll();
}

}  // namespace kestavo::win32
