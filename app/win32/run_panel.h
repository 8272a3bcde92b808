#pragma once

#include <functional>

struct HINSTANCE__;

namespace kestavo::win32 {

class Win32Host;

// The panel on the Windows desktop until the program ends; returns its exit
// status. `beforeStart` sees the window before the form loads: the test
// build adds its crash key there.
int runPanel(HINSTANCE__* instance, const std::function<void(Win32Host&)>& beforeStart = {});

}  // namespace kestavo::win32
