#include "platform/win32/crash_guard.h"

#include <windows.h>

#include <exception>

namespace kestavo::win32 {
namespace {

// The last handlers get no context, so the guard keeps its one pointer here.
Win32DesktopServices* guarded = nullptr;

constexpr UINT kTerminateStatus = 3;

[[noreturn]] void releaseAndDie(UINT status) {
    if (guarded != nullptr) guarded->releaseLeftovers();
    // No debugger, no crash dialog: the process just ends.
    ::TerminateProcess(::GetCurrentProcess(), status);
    for (;;) {
    }
}

LONG WINAPI unhandledException(EXCEPTION_POINTERS* exception) {
    releaseAndDie(static_cast<UINT>(exception->ExceptionRecord->ExceptionCode));
}

[[noreturn]] void terminated() { releaseAndDie(kTerminateStatus); }

}  // namespace

void installCrashGuard(Win32DesktopServices& desktop) {
    guarded = &desktop;
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(&unhandledException);
    std::set_terminate(&terminated);
}

}  // namespace kestavo::win32
