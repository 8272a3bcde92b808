#include "platform/win32/console_output.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace kestavo::win32 {
namespace {

HANDLE given(Stream stream) {
    HANDLE handle = ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) == FILE_TYPE_UNKNOWN) {
        return nullptr;
    }
    return handle;
}

bool writeAll(HANDLE handle, std::string_view utf8) {
    // A console takes UTF-16 whatever its code page; anything else the bytes.
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        std::wstring wide = toWide(utf8);
        DWORD written = 0;
        return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
    }
    while (!utf8.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) {
            return false;
        }
        utf8.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool writeToConsole(Stream stream, std::string_view utf8) {
    if (HANDLE handle = given(stream)) return writeAll(handle, utf8);
    // A GUI program started from a console gets no handles, but may write
    // to that console once attached to it.
    if (::GetConsoleWindow() == nullptr && !::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    bool written = writeAll(console, utf8);
    ::CloseHandle(console);
    return written;
}

}  // namespace kestavo::win32
