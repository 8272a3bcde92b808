#pragma once

#include <vector>

#include "core/attempt_log.h"

namespace kestavo::headless {

// Keeps what the lock reports, in order, for tests. A screenshot's lock
// writes here too, and so reaches no system log.
class RecordingAttemptLog : public AttemptLog {
public:
    void write(LockEvent event) noexcept override { events_.push_back(event); }

    const std::vector<LockEvent>& events() const { return events_; }

private:
    std::vector<LockEvent> events_;
};

}  // namespace kestavo::headless
