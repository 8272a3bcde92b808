#include "platform/win32/task_switch_hook.h"

#include <windows.h>

#include "platform/task_switch_keys.h"

namespace kestavo::win32 {
namespace {

// The hook procedure gets no context, so the process's one filter lives here.
TaskSwitchKeys filter;

bool keyHeld(int virtualKey) { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Wine reports no LLKHF_ALTDOWN; the key state has Alt on either system.
HeldModifiers heldModifiers(const KBDLLHOOKSTRUCT& key) {
    return {.alt = (key.flags & LLKHF_ALTDOWN) != 0 || keyHeld(VK_MENU),
            .ctrl = keyHeld(VK_CONTROL),
            .shift = keyHeld(VK_SHIFT),
            .windows = keyHeld(VK_LWIN) || keyHeld(VK_RWIN)};
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        bool pressed = (key.flags & LLKHF_UP) == 0;
        // Withheld: neither the hooks installed before this one nor any window sees it.
        if (filter.withhold(key.vkCode, pressed, heldModifiers(key))) return 1;
    }
    return ::CallNextHookEx(nullptr, code, message, lParam);
}

}  // namespace

void TaskSwitchHook::install() {
    if (hook_ != nullptr) return;
    filter = TaskSwitchKeys{};
    hook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, &keyboardHook, ::GetModuleHandleW(nullptr), 0);
}

void TaskSwitchHook::remove() {
    if (hook_ == nullptr) return;
    ::UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

}  // namespace kestavo::win32
