/*
 * Turns each lock event into one syslog line whose text and priority both come from the event.
 */
#include "platform/posix/syslog_attempt_log.h"

#include <syslog.h>

#include <string_view>

namespace kestavo::posix {

SyslogAttemptLog::SyslogAttemptLog() { openlog("kestavo", LOG_PID, LOG_AUTHPRIV); }

SyslogAttemptLog::~SyslogAttemptLog() { closelog(); }

void SyslogAttemptLog::write(LockEvent event) noexcept {
    std::string_view words = describe(event);
    int priority = isNotable(event) ? LOG_NOTICE : LOG_INFO;
    // A string_view need not end in a null byte, so the precision bounds the read.
    syslog(priority, "%.*s", static_cast<int>(words.size()), words.data());
}

}  // namespace kestavo::posix
