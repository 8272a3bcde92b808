#include <syslog.h>

#include <cstdio>
#include <string>

#include "platform/report/report_sink.h"

namespace kestavo::report {

void toStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// The level is the log's priority; its word stays in the text too, as
// journalctl -t kestavo shows it.
void toSystemLog(Level level, std::string_view message) {
    int priority = level == Level::error ? LOG_ERR : LOG_WARNING;
    const char* word = level == Level::error ? "error" : "warning";
    std::string text(message);
    syslog(LOG_USER | priority, "%s: %s", word, text.c_str());
}

}  // namespace kestavo::report
