#pragma once

#include <string>

namespace kestavo::posix {

// A warning the user should see and the system should keep: on stderr
// behind the program's prefix, and in the system log.
void warn(const char* message);
void warn(const std::string& message);

}  // namespace kestavo::posix
