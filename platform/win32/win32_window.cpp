#include "platform/win32/win32_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/win32/win32_input.h"

namespace kestavo::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KestavoForm";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kEndMessage = WM_APP + 1;
constexpr UINT kRestoreMessage = WM_APP + 2;

struct MouseButton {
    UINT down;
    UINT up;
    std::int16_t button;
};
constexpr MouseButton kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, forms::vbLeftButton},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, forms::vbRightButton},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, forms::vbMiddleButton},
};

bool altHeld() { return (::GetKeyState(VK_MENU) & 0x8000) != 0; }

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

Win32Window::Win32Window(HINSTANCE instance, forms::Application& app, GdiFonts& fonts, int iconResource)
    : app_(app), fonts_(fonts) {
    HICON big = loadIcon(instance, iconResource, ::GetSystemMetrics(SM_CXICON));
    HICON small = loadIcon(instance, iconResource, ::GetSystemMetrics(SM_CXSMICON));
    registerClass(instance, big, small);
    // No caption, frame or system menu: the system offers no move, size,
    // minimize or maximize. The taskbar button carries title and icon.
    hwnd_ = ::CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, toWide(app.title()).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                              0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::windowProc));
    minMaxRefusal_ = std::make_unique<MinMaxRefusal>(hwnd_);
    // The window's own icon too, which task switchers ask for.
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

Win32Window::~Win32Window() {
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
}

void Win32Window::windowGeometryChanged() {
    const forms::Form* form = app_.form();
    if (form == nullptr || hwnd_ == nullptr) return;
    forms::PixelRect r = form->screenPixelRect();
    ::SetWindowPos(hwnd_, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::showWindow() {
    shown_ = true;
    windowGeometryChanged();
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::UpdateWindow(hwnd_);
    afterEvent();
}

void Win32Window::invalidate(const forms::PixelRect& r) {
    RECT native{r.x, r.y, r.right(), r.bottom()};
    ::InvalidateRect(hwnd_, &native, FALSE);
}

// Modal: the box's own message loop keeps dispatching WM_TIMER to the form.
int Win32Window::messageBox(const forms::MessageBoxRequest& request) {
    return ::MessageBoxW(hwnd_, toWide(request.prompt).c_str(), toWide(request.title).c_str(),
                         static_cast<UINT>(request.style));
}

int Win32Window::run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        if (testKeyPressed_) {
            testKeyPressed_ = false;
            testAction_();
        }
    }
    return app_.exitStatus();
}

void Win32Window::onKeyOutsideHandlers(int virtualKey, std::function<void()> action) {
    testKey_ = virtualKey;
    testAction_ = std::move(action);
}

std::intptr_t __stdcall Win32Window::windowProc(HWND hwnd, unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) noexcept {
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

std::intptr_t Win32Window::handle(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wParam != kTimerId) break;
        timer_.fired();
        app_.serveTimers();
        keepShownAndInPlace();
        afterEvent();
        return 0;
    case WM_MOUSEMOVE:
        // Only the buttons that the real input holds: a posted move claims none.
        app_.mouseMove(pixelsToTwips(GET_X_LPARAM(lParam)), pixelsToTwips(GET_Y_LPARAM(lParam)),
                       buttonMask(wParam & buttonsInInputState()), mouseShiftMask(wParam, altHeld()));
        afterEvent();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        mouseButton(message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (testKey_ != 0 && static_cast<int>(wParam) == testKey_) {
            testKeyPressed_ = true;
            return 0;
        }
        app_.keyDown(static_cast<std::int16_t>(wParam), keyboardShiftMask());
        afterEvent();
        // Alt+F4 still becomes the system's close request, which the guard sees.
        if (message == WM_SYSKEYDOWN) break;
        return 0;
    case WM_CHAR: {
        std::string text = typed_.feed(static_cast<wchar_t>(wParam));
        if (!text.empty()) app_.typeText(text);
        afterEvent();
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        keepFormGeometry(*reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    // Told of a hide, a minimize or a change that came past the question above.
    case WM_SHOWWINDOW:
        if (wParam == FALSE) restoreSoon();
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) restoreSoon();
        break;
    case WM_WINDOWPOSCHANGED:
        if (disturbed()) restoreSoon();
        break;
    case kRestoreMessage:
        restorePosted_ = false;
        keepShownAndInPlace();
        return 0;
    case WM_SYSCOMMAND:
        // Only the close request goes to the system; it moves, sizes,
        // minimizes and maximizes nothing.
        if ((wParam & 0xFFF0) != SC_CLOSE && (wParam & 0xFFF0) != SC_KEYMENU) return 0;
        break;
    case WM_CLOSE:
        app_.requestClose(forms::vbFormControlMenu);
        afterEvent();
        return 0;
    case WM_QUERYENDSESSION:
        app_.requestClose(forms::vbAppWindows);
        // Answer first; the window goes once the question has been answered.
        if (app_.ended()) ::PostMessageW(hwnd_, kEndMessage, 0, 0);
        return app_.ended() ? TRUE : FALSE;
    case kEndMessage:
        afterEvent();
        return 0;
    case WM_ENDSESSION:
        // A forced end of the session asks no question first: ask now.
        if (wParam != FALSE && !app_.ended()) app_.requestClose(forms::vbAppWindows);
        afterEvent();
        return 0;
    case WM_DESTROY:
        ::KillTimer(hwnd_, kTimerId);
        hwnd_ = nullptr;
        ::PostQuitMessage(app_.exitStatus());
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Only the form places and shows its window: a window manager's late or
// different idea of the geometry is overruled, as the system may not move
// or size it, and no other program may hide it until the program ends.
void Win32Window::keepFormGeometry(WINDOWPOS& pos) const {
    const forms::Form* form = app_.form();
    if (form == nullptr) return;
    if (shown_ && !app_.ended()) pos.flags &= ~SWP_HIDEWINDOW;
    forms::PixelRect r = form->screenPixelRect();
    if ((pos.flags & SWP_NOMOVE) == 0) {
        pos.x = r.x;
        pos.y = r.y;
    }
    if ((pos.flags & SWP_NOSIZE) == 0) {
        pos.cx = r.width;
        pos.cy = r.height;
    }
}

bool Win32Window::disturbed() const {
    const forms::Form* form = app_.form();
    if (!shown_ || app_.ended() || form == nullptr || hwnd_ == nullptr) return false;
    if (::IsIconic(hwnd_) || ::IsZoomed(hwnd_) || !::IsWindowVisible(hwnd_)) return true;
    RECT actual;
    ::GetWindowRect(hwnd_, &actual);
    forms::PixelRect r = form->screenPixelRect();
    return actual.left != r.x || actual.top != r.y || actual.right != r.right() || actual.bottom != r.bottom();
}

// Once the message that disturbs it is over: a window changes badly inside
// its own notifications.
void Win32Window::restoreSoon() {
    if (restorePosted_ || !shown_ || app_.ended() || hwnd_ == nullptr) return;
    restorePosted_ = ::PostMessageW(hwnd_, kRestoreMessage, 0, 0) != FALSE;
}

// Shown, neither minimized nor maximized, where the form stands, whatever
// another program did; at the latest on the next tick when no message told
// of it.
void Win32Window::keepShownAndInPlace() {
    if (!disturbed()) return;
    if (::IsIconic(hwnd_) || ::IsZoomed(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
    if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOWNA);
    windowGeometryChanged();
}

// The window holds the mouse while any button is down, as a press on a
// control keeps it for the release.
void Win32Window::mouseButton(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    float x = pixelsToTwips(GET_X_LPARAM(lParam));
    float y = pixelsToTwips(GET_Y_LPARAM(lParam));
    std::int16_t shift = mouseShiftMask(wParam, altHeld());
    for (const MouseButton& b : kButtons) {
        if (message == b.down) {
            if (::GetCapture() != hwnd_) ::SetCapture(hwnd_);
            app_.mouseDown(x, y, b.button, shift);
        } else if (message == b.up) {
            app_.mouseUp(x, y, b.button, shift);
            if (buttonMask(wParam) == 0 && ::GetCapture() == hwnd_) ::ReleaseCapture();
        }
    }
    afterEvent();
}

void Win32Window::paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    int width = std::max<int>(1, client.right);
    int height = std::max<int>(1, client.bottom);
    if (backBuffer_ == nullptr || width != bufferWidth_ || height != bufferHeight_) {
        if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
        backBuffer_ = ::CreateCompatibleBitmap(dc, width, height);
        bufferWidth_ = width;
        bufferHeight_ = height;
    }
    HDC buffer = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(buffer, backBuffer_);
    forms::PixelRect dirty{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                           ps.rcPaint.bottom - ps.rcPaint.top};
    {
        GdiPainter painter(buffer, fonts_);
        app_.paint(painter, dirty);
    }
    ::BitBlt(dc, dirty.x, dirty.y, dirty.width, dirty.height, buffer, dirty.x, dirty.y, SRCCOPY);
    ::SelectObject(buffer, old);
    ::DeleteDC(buffer);
    ::EndPaint(hwnd_, &ps);
}

// After every event: end with the program, else wait for the next timer.
void Win32Window::afterEvent() {
    if (hwnd_ == nullptr) return;
    if (app_.ended()) {
        ::DestroyWindow(hwnd_);
        return;
    }
    TimerArming::Step step = timer_.next(app_.nextDeadline(), app_.now());
    if (step.action == TimerArming::Action::Set) {
        ::SetTimer(hwnd_, kTimerId, static_cast<UINT>(step.waitMs), nullptr);
    } else if (step.action == TimerArming::Action::Kill) {
        ::KillTimer(hwnd_, kTimerId);
    }
}

}  // namespace kestavo::win32
