#include "platform/win32/win32_input.h"

#include <windows.h>

#include "platform/forms/events.h"

namespace kestavo::win32 {
namespace {

std::int16_t bitIf(bool condition, std::int16_t bit) { return condition ? bit : std::int16_t{0}; }
bool keyHeld(int virtualKey) { return (::GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

std::int16_t buttonMask(std::uintptr_t mkFlags) {
    return static_cast<std::int16_t>(bitIf(mkFlags & MK_LBUTTON, forms::vbLeftButton) |
                                     bitIf(mkFlags & MK_RBUTTON, forms::vbRightButton) |
                                     bitIf(mkFlags & MK_MBUTTON, forms::vbMiddleButton));
}

std::int16_t buttonsAfter(std::int16_t held, std::uintptr_t mouseEvent) {
    struct Change {
        std::uintptr_t event;
        std::int16_t button;
        bool down;
    };
    static constexpr Change kChanges[] = {
        {WM_LBUTTONDOWN, forms::vbLeftButton, true},    {WM_LBUTTONUP, forms::vbLeftButton, false},
        {WM_RBUTTONDOWN, forms::vbRightButton, true},   {WM_RBUTTONUP, forms::vbRightButton, false},
        {WM_MBUTTONDOWN, forms::vbMiddleButton, true},  {WM_MBUTTONUP, forms::vbMiddleButton, false},
    };
    for (const Change& change : kChanges) {
        if (change.event != mouseEvent) continue;
        return static_cast<std::int16_t>(change.down ? held | change.button : held & ~change.button);
    }
    return held;
}

std::int16_t mouseShiftMask(std::uintptr_t mkFlags, bool altDown) {
    return static_cast<std::int16_t>(bitIf(mkFlags & MK_SHIFT, forms::vbShiftMask) |
                                     bitIf(mkFlags & MK_CONTROL, forms::vbCtrlMask) |
                                     bitIf(altDown, forms::vbAltMask));
}

std::int16_t keyboardShiftMask() {
    return static_cast<std::int16_t>(bitIf(keyHeld(VK_SHIFT), forms::vbShiftMask) |
                                     bitIf(keyHeld(VK_CONTROL), forms::vbCtrlMask) |
                                     bitIf(keyHeld(VK_MENU), forms::vbAltMask));
}

}  // namespace kestavo::win32
