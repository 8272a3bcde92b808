#include "platform/posix/warning.h"

#include <syslog.h>

#include <cstdio>

namespace kestavo::posix {

void warn(const char* message) {
    std::fprintf(stderr, "kestavo: warning: %s\n", message);
    syslog(LOG_USER | LOG_WARNING, "warning: %s", message);
}

void warn(const std::string& message) { warn(message.c_str()); }

}  // namespace kestavo::posix
