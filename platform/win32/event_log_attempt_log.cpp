#include "platform/win32/event_log_attempt_log.h"

#include <windows.h>

#include <array>
#include <string_view>

// Made by windmc from event_log_messages.mc.
#include "event_log_messages.h"

namespace kestavo::win32 {
namespace {

constexpr EventLogCalls kSystemCalls{
    [](const wchar_t* server, const wchar_t* source) -> void* { return ::RegisterEventSourceW(server, source); },
    [](void* eventLog, unsigned short type, unsigned short category, unsigned long eventId, void* userSid,
       unsigned short stringCount, unsigned long dataSize, const wchar_t** strings, void* rawData) -> int {
        return ::ReportEventW(eventLog, type, category, eventId, userSid, stringCount, dataSize, strings, rawData);
    },
    [](void* eventLog) -> int { return ::DeregisterEventSource(eventLog); },
};

}  // namespace

const EventLogCalls& systemEventLogCalls() { return kSystemCalls; }

unsigned long eventIdOf(LockEvent event) {
    switch (event) {
    case LockEvent::Locked: return KESTAVO_EVENT_LOCKED;
    case LockEvent::WrongPassword: return KESTAVO_EVENT_WRONG_PASSWORD;
    case LockEvent::Unlocked: return KESTAVO_EVENT_UNLOCKED;
    case LockEvent::EmergencyExitLocked: return KESTAVO_EVENT_EMERGENCY_EXIT_LOCKED;
    case LockEvent::EmergencyExitUnlocked: return KESTAVO_EVENT_EMERGENCY_EXIT_UNLOCKED;
    }
    return 0;
}

EventLogAttemptLog::EventLogAttemptLog(const EventLogCalls& calls)
    : calls_(calls), source_(calls.registerEventSource(nullptr, L"Kestavo")) {}

EventLogAttemptLog::~EventLogAttemptLog() {
    if (source_ != nullptr) calls_.deregisterEventSource(source_);
}

void EventLogAttemptLog::write(LockEvent event) noexcept {
    if (source_ == nullptr) return;
    // The words are ASCII: widened in place, with nothing to allocate.
    std::string_view words = describe(event);
    // Zero-filled and then written up to 127 characters at most, so a terminating zero remains:
    // words of 200 characters would be cut to 127.
    std::array<wchar_t, 128> wide{};
    std::size_t length = words.size() < wide.size() - 1 ? words.size() : wide.size() - 1;
    for (std::size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(words[i]);
    const wchar_t* strings[] = {wide.data()};
    unsigned short type = isNotable(event) ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
    calls_.reportEvent(source_, type, 0, eventIdOf(event), nullptr, 1, 0, strings, nullptr);
}

}  // namespace kestavo::win32
