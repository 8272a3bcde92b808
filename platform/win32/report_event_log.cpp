#include <windows.h>

#include "platform/report/report_sink.h"
#include "platform/win32/console_output.h"
#include "platform/win32/wide_text.h"

// Made by windmc from event_log_messages.mc.
#include "event_log_messages.h"

namespace kestavo::report {

void toStandardError(std::string_view text) { win32::writeToConsole(win32::Stream::Error, text); }

// Under the source "Kestavo", as the record of attempts; opened on the
// first message and kept until the program ends. A log that cannot be
// opened, or refuses, loses the message there: it was said on the console.
void toSystemLog(Level level, std::string_view message) {
    static HANDLE source = ::RegisterEventSourceW(nullptr, L"Kestavo");
    if (source == nullptr) return;
    std::wstring wide = win32::toWide(message);
    const wchar_t* strings[] = {wide.c_str()};
    bool error = level == Level::error;
    ::ReportEventW(source, error ? EVENTLOG_ERROR_TYPE : EVENTLOG_WARNING_TYPE, 0,
                   error ? KESTAVO_REPORT_ERROR : KESTAVO_REPORT_WARNING, nullptr, 1, 0, strings, nullptr);
}

}  // namespace kestavo::report
