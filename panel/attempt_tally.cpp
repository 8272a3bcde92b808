#include "panel/attempt_tally.h"

namespace kestavo {

void AttemptTally::write(LockEvent event) noexcept {
    if (event == LockEvent::WrongPassword) {
        ++failed_;
        last_ = std::time(nullptr);
    }
    log_.write(event);
}

std::string AttemptTally::summary() const {
    if (failed_ == 0) return {};
    char clock[8] = "?";
    // The one user-interface thread reads the shared result at once.
    if (const std::tm* local = std::localtime(&last_)) std::strftime(clock, sizeof clock, "%H:%M", local);
    if (failed_ == 1) return std::string("1 failed attempt while locked, at ") + clock;
    return std::to_string(failed_) + " failed attempts while locked, the last at " + clock;
}

}  // namespace kestavo
