/*
 * Sends one message to stderr and syslog, through %s so its percent signs print literally.
 */
#include "platform/posix/warning.h"

#include <syslog.h>

#include <cstdio>

namespace kestavo::posix {

void warn(const std::string& message) {
    std::fprintf(stderr, "kestavo: warning: %s\n", message.c_str());
    syslog(LOG_USER | LOG_WARNING, "warning: %s", message.c_str());
}

}  // namespace kestavo::posix
