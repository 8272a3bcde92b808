#pragma once

#include <ctime>
#include <string>

#include "core/attempt_log.h"

namespace kestavo {

// The record of attempts as the platform keeps it, with a count of the
// failed ones and the wall-clock time of the last: what a session locker
// tells its user at the unlock.
class AttemptTally final : public AttemptLog {
public:
    explicit AttemptTally(AttemptLog& log) : log_(log) {}

    void write(LockEvent event) noexcept override;
    int failed() const { return failed_; }
    // "2 failed attempts while locked, the last at 14:03"; empty for none.
    std::string summary() const;
    // Forgets the failed attempts so far.
    void reset() { failed_ = 0; }

private:
    AttemptLog& log_;
    int failed_ = 0;
    std::time_t last_ = 0;
};

}  // namespace kestavo
