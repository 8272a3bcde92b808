// The form window's messages in the runtime's words.
#include "platform/win32/win32_host.h"

#include <windows.h>

#include "platform/win32/window_messages.h"

namespace kestavo::win32 {

std::intptr_t __stdcall Win32Host::windowProc(HWND hwnd, unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) noexcept {
    auto* self = reinterpret_cast<Win32Host*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || hwnd != self->hwnd_) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

std::intptr_t Win32Host::handle(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    HWND hwnd = hwnd_;
    // Told of a change that came past the refusals: look once it is over,
    // as a window changes badly inside its own notifications.
    if (kept_.mayTellOfChange(message, wParam) && kept_.disturbed()) checkSoon();
    if (kept_.answersChanging(message, wParam, lParam)) return 0;
    // After every event, and only there: the program may have ended, or a
    // timer may want the window's timer set.
    if (std::optional<Served> served = serveEvent(message, wParam, lParam)) {
        afterEvent();
        return *served == Served::ThenDefault ? ::DefWindowProcW(hwnd, message, wParam, lParam) : 0;
    }
    if (std::optional<std::intptr_t> answer = answerWindowMessage(message, wParam, lParam)) return *answer;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The messages that are the runtime's events: timers, looks, input and
// close requests.
std::optional<Win32Host::Served> Win32Host::serveEvent(unsigned message, std::uintptr_t wParam,
                                                          std::intptr_t lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam != kTimerId) return std::nullopt;
        timer_.fired();
        app_.serveTimers();
        keepEverything();
        return Served::Done;
    case kCheckMessage:
        checkPosted_ = false;
        keepEverything();
        return Served::Done;
    case WM_MOUSEMOVE:
        mouseMove(wParam, lParam);
        return Served::Done;
    case WM_MOUSELEAVE:
        mouseLeft();
        return Served::Done;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        mouseButton(message, wParam, lParam);
        return Served::Done;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return key(message, wParam, lParam);
    case WM_CLOSE:
        app_.requestClose(forms::vbFormControlMenu);
        return Served::Done;
    case kEndMessage:
        return Served::Done;
    case WM_ENDSESSION:
        // A forced end of the session asks no question first: ask now.
        if (wParam != FALSE && !app_.ended()) app_.requestClose(forms::vbAppWindows);
        return Served::Done;
    default:
        return std::nullopt;
    }
}

// The window's own messages: painting, what may have undone the lock, the
// system's commands, the end of the session and of the window. None is
// the system's default handling.
std::optional<std::intptr_t> Win32Host::answerWindowMessage(unsigned message, std::uintptr_t wParam,
                                                              std::intptr_t lParam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
    case WM_UNICHAR:
    case WM_IME_CHAR:
        // Any program may post or send characters: the text comes from the
        // keys themselves (key()).
        return 0;
    case WM_WINDOWPOSCHANGED:
        // Restacked: another program's window may now lie above.
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER) == 0) checkSoon();
        return std::nullopt;
    case WM_ACTIVATEAPP:
        if (wParam == FALSE) checkSoon();
        return std::nullopt;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) checkSoon();
        return std::nullopt;
    case WM_DISPLAYCHANGE:
        displayChanged();
        return std::nullopt;
    case WM_SYSCOMMAND:
        // Only the close request goes to the system; it moves, sizes,
        // minimizes and maximizes nothing.
        if ((wParam & 0xFFF0) != SC_CLOSE && (wParam & 0xFFF0) != SC_KEYMENU) return 0;
        return std::nullopt;
    case WM_QUERYENDSESSION:
        app_.requestClose(forms::vbAppWindows);
        // Answer first; the window goes once the question has been answered.
        if (app_.ended()) ::PostMessageW(hwnd_, kEndMessage, 0, 0);
        return app_.ended() ? TRUE : FALSE;
    case WM_DESTROY:
        // Posted or sent by another program, it destroys nothing; the
        // program's own end needs nothing done here.
        return 0;
    case WM_NCDESTROY:
        // The last message of a window that is really going: if the program
        // did not ask for that, it is made anew once the destruction is over.
        if (!destroying_) ::PostThreadMessageW(::GetCurrentThreadId(), kWindowLostMessage, 0, 0);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace kestavo::win32
