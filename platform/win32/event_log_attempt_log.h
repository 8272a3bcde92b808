#pragma once

#include "core/attempt_log.h"

namespace kestavo::win32 {

// The three advapi32 calls of the event log, with their arguments spelled
// in standard types (a HANDLE is a void*, a WORD an unsigned short, a
// DWORD an unsigned long): the program passes the system's own, a test
// its fakes, and each sees exactly what the system would.
struct EventLogCalls {
    void* (*registerEventSource)(const wchar_t* server, const wchar_t* source);
    int (*reportEvent)(void* eventLog, unsigned short type, unsigned short category, unsigned long eventId,
                       void* userSid, unsigned short stringCount, unsigned long dataSize, const wchar_t** strings,
                       void* rawData);
    int (*deregisterEventSource)(void* eventLog);
};
const EventLogCalls& systemEventLogCalls();

// Event ids, fixed so that a filter on them keeps working: 1 locked,
// 2 wrong password, 3 unlocked, 4 and 5 the emergency exit locked and
// unlocked. The program's message table (event_log_messages.mc) describes
// each with the event's words.
unsigned long eventIdOf(LockEvent event);

// The record of attempts in the Windows event log: each event goes to the
// Application log under the source "Kestavo", with its words as the one
// string, a warning for a failed attempt or an emergency exit from a lock
// and information otherwise; the log stamps the time. A source that cannot
// be opened, or an event it refuses, is dropped: the lock goes on. The
// source works unregistered; registered with kestavo.exe as its message
// file (README), the Event Viewer shows the words without its remark that
// the description cannot be found.
class EventLogAttemptLog : public AttemptLog {
public:
    explicit EventLogAttemptLog(const EventLogCalls& calls = systemEventLogCalls());
    ~EventLogAttemptLog() override;
    EventLogAttemptLog(const EventLogAttemptLog&) = delete;
    EventLogAttemptLog& operator=(const EventLogAttemptLog&) = delete;

    void write(LockEvent event) noexcept override;

private:
    const EventLogCalls& calls_;
    void* source_;
};

}  // namespace kestavo::win32
