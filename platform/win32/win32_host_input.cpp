// The form window's keys and mouse, taken only from the keyboard and the
// mouse: a message that another program posts or sends is no input.
#include "platform/win32/win32_host.h"

#include <windows.h>
#include <windowsx.h>

#include "platform/win32/win32_input.h"

namespace kestavo::win32 {
namespace {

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

}  // namespace

// A move may be posted: it only points, and it claims only the buttons
// that real input holds.
void Win32Host::mouseMove(std::uintptr_t wParam, std::intptr_t lParam) {
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
    }
    // Only buttons that real input holds: a posted move claims none.
    std::int16_t buttons = static_cast<std::int16_t>(buttonMask(wParam) & watch_.buttons());
    app_.mouseMove(pixelsToTwips(GET_X_LPARAM(lParam)), pixelsToTwips(GET_Y_LPARAM(lParam)), buttons,
                   mouseShiftMask(wParam, altHeld()));
}

void Win32Host::mouseLeft() {
    trackingLeave_ = false;
    // Told late, the pointer may be back already: then it has not left.
    POINT at{};
    bool back = ::GetCursorPos(&at) && ::WindowFromPoint(at) == hwnd_;
    if (!back) app_.mouseLeft();
}

// The window holds the mouse while any button is down, as a press on a
// control keeps it for the release.
void Win32Host::mouseButton(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!watch_.buttonPressed(message)) return;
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
}

// A key press is the runtime's KeyDown, then the text that it types.
// Releases go to the system as they come.
Win32Host::Served Win32Host::key(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::optional<InputWitness::Seen> seen = watch_.keyTyped(message, wParam, lParam);
    if (!seen) return Served::Done;
    if (message == WM_KEYUP || message == WM_SYSKEYUP) return Served::ThenDefault;
    if (testKey_ != 0 && static_cast<int>(wParam) == testKey_) {
        testKeyPressed_ = true;
        return Served::Done;
    }
    // Read before KeyDown, which may show a box and change the key state.
    std::string text = message == WM_KEYDOWN ? typedText(wParam, lParam, seen->character) : std::string();
    app_.keyPressed(static_cast<std::int16_t>(wParam), text, keyboardShiftMask());
    // Alt+F4 still becomes the system's close request, which the guard sees.
    return message == WM_SYSKEYDOWN ? Served::ThenDefault : Served::Done;
}

// What the key types in the keyboard's layout and state, as
// TranslateMessage would have it: the loop makes no character message for
// the form's keys. Alt with a key types nothing, as before. A dead key
// types nothing until the key after it.
std::string Win32Host::typedText(std::uintptr_t wParam, std::intptr_t lParam, wchar_t packetCharacter) {
    // SendInput's KEYEVENTF_UNICODE: the character itself.
    if (LOWORD(wParam) == VK_PACKET) return typed_.feed(packetCharacter);
    BYTE keys[256];
    if (!::GetKeyboardState(keys)) return {};
    wchar_t units[8];
    int count = ::ToUnicode(static_cast<UINT>(wParam), HIWORD(lParam), keys, units, 8, 0);
    std::string text;
    for (int i = 0; i < count; ++i) text += typed_.feed(units[i]);
    return text;
}

}  // namespace kestavo::win32
