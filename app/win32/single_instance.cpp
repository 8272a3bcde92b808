/*
 * Creates or opens the named mutex and reads GetLastError() at once, before another call can
 * overwrite the already-exists answer.
 */
#include "app/win32/single_instance.h"

#include <windows.h>

namespace kestavo::win32 {

SingleInstance::SingleInstance() {
    mutex_ = ::CreateMutexW(nullptr, FALSE, L"Local\\Kestavo.LockPanel");
    first_ = mutex_ != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

}  // namespace kestavo::win32
