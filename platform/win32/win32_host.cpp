#include "platform/win32/win32_host.h"

#include <windows.h>
#include <imm.h>

#include <stdexcept>

#include "core/twips.h"
#include "platform/report/report.h"
#include "platform/win32/window_messages.h"

namespace kestavo::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KestavoForm";

HICON loadIcon(HINSTANCE instance, int iconResource, int side) {
    return static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}

void registerClass(HINSTANCE instance, HICON big, HICON small) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpszClassName = kWindowClass;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = big;
    windowClass.hIconSm = small;
    // No CS_DBLCLKS: a double click arrives as two presses, as the runtime expects.
    windowClass.lpfnWndProc = ::DefWindowProcW;
    ::RegisterClassExW(&windowClass);
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance, forms::Application& app, GdiFonts& fonts, int iconResource,
                         Win32DesktopServices& desktop, DesktopWatch& watch)
    : instance_(instance),
      app_(app),
      fonts_(fonts),
      desktop_(desktop),
      watch_(watch),
      covers_(instance, [this] { checkSoon(); }),
      tip_(instance, fonts) {
    bigIcon_ = loadIcon(instance, iconResource, ::GetSystemMetrics(SM_CXICON));
    smallIcon_ = loadIcon(instance, iconResource, ::GetSystemMetrics(SM_CXSMICON));
    registerClass(instance, bigIcon_, smallIcon_);
    watch_.onChange([this] { checkSoon(); });
    // Another program's ClipCursor or z-order change tells us nothing.
    app_.paceFastTimersByEvents(forms::Application::LossReports::some);
    if (!create()) throw std::runtime_error("the panel's window cannot be made");
}

Win32Host::~Win32Host() {
    watch_.onChange({});
    if (hwnd_ != nullptr) {
        destroying_ = true;
        kept_.release();
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
}

// No caption, frame or system menu: the system offers no move, size,
// minimize or maximize. The taskbar button carries title and icon. A
// window made again is topmost as the one it replaces was.
bool Win32Host::create() {
    DWORD exStyle = WS_EX_APPWINDOW | (desktop_.formTopmost() ? WS_EX_TOPMOST : 0);
    hwnd_ = ::CreateWindowExW(exStyle, kWindowClass, toWide(app_.title()).c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                              1, 1, nullptr, nullptr, instance_, nullptr);
    if (hwnd_ == nullptr) return false;
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Host::windowProc));
    // The window's own icon too, which task switchers ask for.
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    // No input method: the keys come to the window as typed, as they do to
    // Windows' own password boxes, and a password never passes through one.
    ::ImmAssociateContext(hwnd_, nullptr);
    kept_.adopt(hwnd_);
    return true;
}

// Destroyed behind the program's back (its parent or owner went, say): the
// window is made again as it stood, shown and topmost, and the lock's next
// look puts the rest back. Where no window can be made, the lock cannot
// go on: it is released, and the program says so and ends with status 1.
void Win32Host::windowLost() {
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) return;  // a message that only said so
    hwnd_ = nullptr;
    timer_ = TimerArming{};
    if (!create()) {
        desktop_.releaseLeftovers();
        constexpr char kLost[] = "the panel's window was destroyed and cannot be made again";
        report::error(kLost);
        ::MessageBoxW(nullptr, toWide(kLost).c_str(), L"Kestavo", MB_ICONERROR | MB_OK);
        finished_ = true;
        exitStatus_ = 1;
        ::PostQuitMessage(exitStatus_);  // wakes the loop, as end() does
        return;
    }
    windowGeometryChanged();
    if (shown_) {
        ::ShowWindow(hwnd_, SW_SHOW);
        ::SetForegroundWindow(hwnd_);
    }
    if (desktop_.formTopmost()) {
        desktop_.SetWindowPos(windowHandle(), reinterpret_cast<std::intptr_t>(HWND_TOPMOST), 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE);
    }
    keepEverything();
}

// Taken in as another window's child: the window is put away and made anew.
void Win32Host::remake() {
    HWND old = hwnd_;
    destroying_ = true;
    kept_.release();
    ::SetWindowLongPtrW(old, GWLP_USERDATA, 0);
    ::DestroyWindow(old);
    destroying_ = false;
    hwnd_ = nullptr;
    windowLost();
}

void Win32Host::windowGeometryChanged() {
    const forms::Form* form = app_.form();
    if (form == nullptr || hwnd_ == nullptr) return;
    forms::PixelRect r = form->screenPixelRect();
    kept_.placeAt(r);
    ::SetWindowPos(hwnd_, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    coverOtherMonitors();
}

// The form over the whole primary screen: the other monitors are covered
// too, and uncovered as soon as it is not.
void Win32Host::coverOtherMonitors() {
    bool covers = app_.formCoversScreen();
    if (covers == coversScreen_) return;
    coversScreen_ = covers;
    covers_.cover(covers ? otherMonitors() : std::vector<forms::PixelRect>{}, app_.form()->BackColor());
    desktop_.keepBelowForm(covers_.windows());
}

// Monitors came, went or changed size: the primary screen is read again,
// and a lock spreads over it and covers the others as they are now.
void Win32Host::displayChanged() {
    desktop_.displayChanged();
    forms::ScreenObject now(pixelsToTwips(::GetSystemMetrics(SM_CXSCREEN)),
                            pixelsToTwips(::GetSystemMetrics(SM_CYSCREEN)));
    if (now.Width() != app_.screen().Width() || now.Height() != app_.screen().Height()) app_.screenChanged(now);
    if (coversScreen_) {
        covers_.cover(otherMonitors(), app_.form()->BackColor());
        desktop_.keepBelowForm(covers_.windows());
    }
    checkSoon();
}

void Win32Host::showWindow() {
    shown_ = true;
    kept_.keepShown();
    windowGeometryChanged();
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::UpdateWindow(hwnd_);
}

void Win32Host::invalidate(const forms::PixelRect& r) {
    if (hwnd_ == nullptr) return;
    RECT native{r.x, r.y, r.right(), r.bottom()};
    ::InvalidateRect(hwnd_, &native, FALSE);
}

void Win32Host::showTooltip(const forms::Tooltip* tip) { tip_.show(tip, hwnd_); }

// Modal: the box's own message loop keeps dispatching WM_TIMER to the
// form, and it disables the form while it shows.
int Win32Host::messageBox(const forms::MessageBoxRequest& request) {
    kept_.allowDisabled(true);
    int answer = ::MessageBoxW(hwnd_, toWide(request.prompt).c_str(), toWide(request.title).c_str(),
                               static_cast<UINT>(request.style));
    kept_.allowDisabled(false);
    return answer;
}

int Win32Host::run() {
    MSG message;
    for (;;) {
        // After what the loop served itself (the start, the window made
        // again, the timers a flood held back), as the window procedure
        // does after each message it serves (handle()), modal loops' too.
        afterEvent();
        if (finished_) return exitStatus_;
        // 0 is a WM_QUIT, which the program never posts: another program's
        // ends nothing. (-1 would need a bad window handle.)
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) continue;
        if (message.hwnd == nullptr && message.message == kWindowLostMessage) {
            windowLost();
            continue;
        }
        // The form's keys type their own text (key()): no character
        // message is made for them.
        bool formsKey = message.hwnd == hwnd_ && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
        if (!formsKey) ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        if (testKeyPressed_) {
            testKeyPressed_ = false;
            testAction_();
        }
        // WM_TIMER comes only when no other message waits: a flood of
        // messages must not hold a timer back.
        if (std::optional<std::int64_t> due = app_.nextDeadline(); due && *due <= app_.now()) app_.serveTimers();
    }
}

void Win32Host::onKeyOutsideHandlers(int virtualKey, std::function<void()> action) {
    testKey_ = virtualKey;
    testAction_ = std::move(action);
}

// At most one look waits at a time; what the lock's own calls cause while
// it restores is no news.
void Win32Host::checkSoon() {
    if (enforcing_ || checkPosted_ || hwnd_ == nullptr || finished_) return;
    checkPosted_ = ::PostMessageW(hwnd_, kCheckMessage, 0, 0) != FALSE;
}

// Puts back what is lost: the windows' own state here, the confinement and
// the z-order through Timer1's tick. The tick then waits a second, or only
// the floor while something still does not hold.
void Win32Host::keepEverything() {
    if (hwnd_ == nullptr || app_.ended()) return;
    if (kept_.lost()) {
        remake();
        return;
    }
    enforcing_ = true;
    bool windowsHeld = !kept_.disturbed() && !covers_.disturbed();
    if (!windowsHeld) {
        kept_.restore();
        covers_.keep();
    }
    bool lockHeld = desktop_.holds();
    if (!lockHeld) {
        app_.serveFastTimers();
        lockHeld = desktop_.holds();
    }
    enforcing_ = false;
    if (!windowsHeld) windowsHeld = !kept_.disturbed() && !covers_.disturbed();
    app_.effectsHeld(windowsHeld && lockHeld);
}

// After every event: end with the program, else wait for the next timer.
void Win32Host::afterEvent() {
    if (hwnd_ == nullptr || finished_) return;
    if (app_.ended()) {
        end(app_.exitStatus());
        return;
    }
    TimerArming::Step step = timer_.next(app_.nextDeadline(), app_.now());
    if (step.action == TimerArming::Action::Set) {
        // Out of timers (the system's are shared): the next message tries
        // again, and the runtime's due timers are served after each one.
        if (::SetTimer(hwnd_, kTimerId, static_cast<UINT>(step.waitMs), nullptr) == 0) {
            timer_ = TimerArming{};
            if (!timerFailed_) report::error("cannot set the window's timer: the lock is kept after each message only");
            timerFailed_ = true;
        }
    } else if (step.action == TimerArming::Action::Kill) {
        ::KillTimer(hwnd_, kTimerId);
    }
}

// The only way the loop ends: the program decided so.
void Win32Host::end(int status) {
    destroying_ = true;
    kept_.release();
    covers_.uncover();
    HWND window = hwnd_;
    hwnd_ = nullptr;
    ::DestroyWindow(window);
    finished_ = true;
    exitStatus_ = status;
    // Wakes the loop, which may be waiting after a sent message: it ends
    // because the program is over, not because of the quit.
    ::PostQuitMessage(status);
}

}  // namespace kestavo::win32
