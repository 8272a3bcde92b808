// The test build of the program: kestavo.exe, plus F12, which crashes it
// the way a fault would, so that the end-to-end test sees what the crash
// guard leaves behind.
#include "app/win32/run_panel.h"
#include "platform/win32/win32_host.h"

#include <windows.h>

namespace {

// Its low byte, 0x54, is the exit status that a shell sees once the crash
// guard has run.
constexpr DWORD kTestCrashCode = 0xE04B5354;
// The status when something resumed the exception instead.
constexpr UINT kResumed = 3;

// Raised outside any window procedure, where nothing handles it.
void crash() {
    // Continuable, so a handler that resumes it cannot spin the process.
    ::RaiseException(kTestCrashCode, 0, 0, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), kResumed);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using kestavo::win32::Win32Host;
    return kestavo::win32::runPanel(instance, [](Win32Host& window) { window.onKeyOutsideHandlers(VK_F12, crash); });
}
