#pragma once

#include <windows.h>

namespace kestavo::testing {

// The panel's window, found by its class from another process; null when
// no panel runs.
inline HWND panelWindow() { return ::FindWindowW(L"KestavoForm", nullptr); }

}  // namespace kestavo::testing
