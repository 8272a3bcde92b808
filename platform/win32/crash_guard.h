#pragma once

#include "platform/win32/win32_desktop_services.h"

namespace kestavo::win32 {

// A process that dies of an unhandled exception or std::terminate first
// releases as a release does (see releaseLeftovers): the cursor confinement
// and the screen-saver flag outlive the process that set them on Windows.
void installCrashGuard(Win32DesktopServices& desktop);

}  // namespace kestavo::win32
