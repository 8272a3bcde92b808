#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/event_log_attempt_log.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

// Every event log call the fakes below received, with its arguments.
struct Call {
    std::string name;
    std::wstring server, source;  // registerEventSource
    void* eventLog = nullptr;
    unsigned short type = 0, category = 0, stringCount = 0;
    unsigned long eventId = 0, dataSize = 0;
    void* userSid = nullptr;
    void* rawData = nullptr;
    // Copies, because the array passed in belongs to the caller and need not outlast the call.
    std::vector<std::wstring> strings;
};
std::vector<Call> calls;
// Any non-null value will do: it is compared and never dereferenced.
void* const kSource = reinterpret_cast<void*>(0x5eed);
void* sourceToGive = kSource;

// The lambdas capture nothing, as they must to become plain function pointers; that is why their
// record is global.
constexpr EventLogCalls kFakes{
    [](const wchar_t* server, const wchar_t* source) -> void* {
        Call call;
        call.name = "register";
        // A null server means the local machine. It is stored as text because a wstring cannot be
        // built from a null pointer.
        call.server = server != nullptr ? server : L"(null)";
        call.source = source;
        calls.push_back(call);
        return sourceToGive;
    },
    [](void* eventLog, unsigned short type, unsigned short category, unsigned long eventId, void* userSid,
       unsigned short stringCount, unsigned long dataSize, const wchar_t** strings, void* rawData) -> int {
        Call call;
        call.name = "report";
        call.eventLog = eventLog;
        call.type = type;
        call.category = category;
        call.eventId = eventId;
        call.userSid = userSid;
        call.stringCount = stringCount;
        call.dataSize = dataSize;
        call.rawData = rawData;
        for (unsigned short i = 0; i < stringCount; ++i) call.strings.emplace_back(strings[i]);
        calls.push_back(call);
        return TRUE;
    },
    [](void* eventLog) -> int {
        Call call;
        call.name = "deregister";
        call.eventLog = eventLog;
        calls.push_back(call);
        return TRUE;
    },
};

class EventLog : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        sourceToGive = kSource;
    }
};

TEST_F(EventLog, OpensTheSourceKestavoOnTheLocalMachineOnceAndClosesIt) {
    { EventLogAttemptLog log(kFakes); }
    // The inner scope has ended, so the destructor's call is already in the list.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "register");
    EXPECT_EQ(calls[0].server, L"(null)");
    EXPECT_EQ(calls[0].source, L"Kestavo");
    EXPECT_EQ(calls[1].name, "deregister");
    EXPECT_EQ(calls[1].eventLog, kSource);
}

TEST_F(EventLog, ReportsEachEventWithItsTypeIdAndWordsAlone) {
    struct Row {
        LockEvent event;
        unsigned short type;
        unsigned long id;
        const wchar_t* words;
    };
    // Fixes the id, type and wording of each event, so renumbering or rewording one fails here.
    const Row rows[] = {
        {LockEvent::Locked, EVENTLOG_INFORMATION_TYPE, 1, L"locked"},
        {LockEvent::WrongPassword, EVENTLOG_WARNING_TYPE, 2, L"unlock refused: wrong password"},
        {LockEvent::Unlocked, EVENTLOG_INFORMATION_TYPE, 3, L"unlocked with the password"},
        {LockEvent::EmergencyExitLocked, EVENTLOG_WARNING_TYPE, 4,
         L"emergency exit: the lock was released without the password"},
        {LockEvent::EmergencyExitUnlocked, EVENTLOG_INFORMATION_TYPE, 5, L"emergency exit while unlocked"},
    };
    EventLogAttemptLog log(kFakes);
    for (const Row& row : rows) {
        // Drops the opening call in the first round and the previous report later on, so a size of
        // 1 means exactly one report per write.
        calls.clear();
        log.write(row.event);
        // Stops the test at once, since calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u) << row.id;
        const Call& call = calls[0];
        EXPECT_EQ(call.name, "report");
        EXPECT_EQ(call.eventLog, kSource);
        EXPECT_EQ(call.type, row.type) << row.id;
        EXPECT_EQ(call.category, 0) << row.id;
        EXPECT_EQ(call.eventId, row.id);
        EXPECT_EQ(call.userSid, nullptr) << row.id;
        EXPECT_EQ(call.stringCount, 1) << row.id;
        EXPECT_EQ(call.dataSize, 0u) << row.id;
        EXPECT_EQ(call.rawData, nullptr) << row.id;
        ASSERT_EQ(call.strings.size(), 1u);
        EXPECT_EQ(call.strings[0], row.words);
    }
}

TEST_F(EventLog, WithoutASourceEveryEventIsDroppedQuietly) {
    sourceToGive = nullptr;
    {
        EventLogAttemptLog log(kFakes);
        log.write(LockEvent::Locked);
        log.write(LockEvent::WrongPassword);
    }
    // The list is checked after destruction: neither write reported or tried to open the source
    // again, and the missing source was not closed.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "register");
}

// The program's message table describes every id it reports with the
// event's words alone: the Event Viewer shows them as they were written.
TEST_F(EventLog, TheMessageTableDescribesEachIdWithTheEventsWords) {
    for (LockEvent event : {LockEvent::Locked, LockEvent::WrongPassword, LockEvent::Unlocked,
                            LockEvent::EmergencyExitLocked, LockEvent::EmergencyExitUnlocked}) {
        std::string_view words = describe(event);
        std::wstring wide(words.begin(), words.end());
        DWORD_PTR insertions[] = {reinterpret_cast<DWORD_PTR>(wide.c_str())};
        wchar_t shown[256] = {};
        DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                        ::GetModuleHandleW(nullptr), eventIdOf(event), 0, shown, 256,
                                        reinterpret_cast<va_list*>(insertions));
        EXPECT_NE(length, 0u) << "no message for id " << eventIdOf(event);
        EXPECT_EQ(std::wstring(shown), wide) << eventIdOf(event);
    }
}

// The system's own calls pass through unchanged: under Wine the source
// opens and takes a report.
TEST_F(EventLog, TheSystemCallsReachTheEventLog) {
    const EventLogCalls& system = systemEventLogCalls();
    void* source = system.registerEventSource(nullptr, L"Kestavo");
    // The calls below need a real source, so the test ends here without one.
    ASSERT_NE(source, nullptr);
    const wchar_t* strings[] = {L"the unit test of the record of attempts"};
    EXPECT_TRUE(system.reportEvent(source, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr));
    EXPECT_TRUE(system.deregisterEventSource(source));
}

}  // namespace
}  // namespace kestavo::win32
