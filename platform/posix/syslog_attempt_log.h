#pragma once

#include "core/attempt_log.h"

namespace kestavo::posix {

// The record of attempts in the system log, through syslog(3): the
// journal where systemd runs, else the syslog daemon's files. Each line
// goes out as "kestavo[PID]: WORDS" under the authpriv facility, where
// PAM's lockers log theirs; failed attempts and an emergency exit from a
// lock are notices, the rest information. Without a log to reach, the
// line is dropped: the lock goes on.
class SyslogAttemptLog : public AttemptLog {
public:
    SyslogAttemptLog();
    ~SyslogAttemptLog() override;
    SyslogAttemptLog(const SyslogAttemptLog&) = delete;
    SyslogAttemptLog& operator=(const SyslogAttemptLog&) = delete;

    void write(LockEvent event) noexcept override;
};

}  // namespace kestavo::posix
