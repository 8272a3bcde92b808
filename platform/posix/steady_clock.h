#pragma once

#include <chrono>
#include <cstdint>

#include "platform/forms/application.h"

namespace kestavo::posix {

// The runtime's clock on a real display: milliseconds of the steady clock.
class SteadyClock final : public forms::Clock {
public:
    std::int64_t nowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace kestavo::posix
