#pragma once

#include <string>

#include "platform/report/report.h"

namespace kestavo::posix {

// The Wayland backend's old name for report::warning, until it moves over.
inline void warn(const std::string& message) { report::warning(message); }

}  // namespace kestavo::posix
