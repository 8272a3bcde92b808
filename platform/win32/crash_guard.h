#pragma once

#include "platform/win32/win32_desktop_services.h"

namespace kestavo::win32 {

// A process that dies of an unhandled exception or std::terminate first
// widens the cursor confinement to the primary screen and clears the
// screen-saver flag: on Windows both outlive the process that set them.
void installCrashGuard(Win32DesktopServices& desktop);

// Raises an exception that nothing handles; the test-only crash.
[[noreturn]] void crashForTesting();

}  // namespace kestavo::win32
