#include "platform/report/report.h"

#include <cstdarg>
#include <cstdio>

#include "platform/report/report_sink.h"

namespace kestavo::report {
namespace {

std::string_view word(Level level) {
    switch (level) {
    case Level::error: return "error: ";
    case Level::warning: return "warning: ";
    case Level::notice: return "";
    }
    return "";
}

void sayFormatted(Level level, const char* format, std::va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    say(level, message);
}

}  // namespace

// va_start belongs in each function that takes the arguments.
void errorf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    sayFormatted(Level::error, format, args);
    va_end(args);
}

void warningf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    sayFormatted(Level::warning, format, args);
    va_end(args);
}

void noticef(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    sayFormatted(Level::notice, format, args);
    va_end(args);
}

std::string line(Level level, std::string_view message) {
    std::string text = "kestavo: ";
    text += word(level);
    text += message;
    text += '\n';
    return text;
}

void say(Level level, std::string_view message) {
    toStandardError(line(level, message));
    if (level != Level::notice) toSystemLog(level, message);
}

void usage(std::string_view message) {
    std::string text = "kestavo: ";
    text += message;
    text += "\nTry 'kestavo --help' for more information.\n";
    toStandardError(text);
}

}  // namespace kestavo::report
