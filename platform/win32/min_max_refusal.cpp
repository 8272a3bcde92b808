/*
 * A CBT hook on the constructing thread answers 1 to show commands that would minimize or maximize
 * a window and passes everything else down the hook chain, until the destructor removes it.
 */
#include "platform/win32/min_max_refusal.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

bool minimizesOrMaximizes(int showCommand) {
    switch (showCommand) {
    case SW_SHOWMINIMIZED:
    case SW_MAXIMIZE:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam) {
    // For HCBT_MINMAX the low word of lParam is the show command, so SW_RESTORE passes.
    if (code == HCBT_MINMAX && minimizesOrMaximizes(LOWORD(lParam))) return 1;  // prevents it
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

MinMaxRefusal::MinMaxRefusal() { hook_ = ::SetWindowsHookExW(WH_CBT, &cbtHook, nullptr, ::GetCurrentThreadId()); }

MinMaxRefusal::~MinMaxRefusal() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
}

}  // namespace kestavo::win32
