#include "platform/report/report.h"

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

}  // namespace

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
