#pragma once

#include <string_view>

#include "platform/report/report.h"

namespace kestavo::report {

// Each platform's half of the module: where the text goes.
void toStandardError(std::string_view text);
// `message` alone, without the program's prefix: the log names the program.
void toSystemLog(Level level, std::string_view message);

}  // namespace kestavo::report
