#include "platform/win32/input_witness.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

// A key message names Shift, Ctrl and Alt without their side; the hook names the side.
unsigned withoutSide(unsigned long vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return static_cast<unsigned>(vk);
    }
}

// SendInput's Unicode keys (VK_PACKET) are told apart by order alone: the
// hook's scan code is the character, which the message need not carry,
// and Wine reports their releases to the hook as presses.
SeenInput packet(unsigned long time) { return {WM_KEYDOWN, VK_PACKET, 0, time}; }

}  // namespace

SeenInput keyFromHook(unsigned long vkCode, unsigned long scanCode, unsigned long flags, unsigned long time) {
    unsigned key = withoutSide(vkCode);
    if (key == VK_PACKET) return packet(time);
    unsigned scan = scanCode & 0xFF;
    unsigned event = (flags & LLKHF_UP) != 0 ? WM_KEYUP : WM_KEYDOWN;
    return {event, key, scan, time};
}

SeenInput keyFromMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, unsigned long time) {
    unsigned key = withoutSide(LOWORD(wParam));
    if (key == VK_PACKET) return packet(time);
    auto bits = static_cast<std::uintptr_t>(lParam);
    unsigned scan = (bits >> 16) & 0xFF;
    bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    unsigned event = up ? WM_KEYUP : WM_KEYDOWN;
    return {event, key, scan, time};
}

}  // namespace kestavo::win32
