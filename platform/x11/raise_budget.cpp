#include "platform/x11/raise_budget.h"

#include <algorithm>

namespace kestavo::x11 {

void RaiseBudget::refill(std::int64_t nowMs) {
    if (!started_) {
        started_ = true;
        lastRefillMs_ = nowMs;
        return;
    }
    std::int64_t gained = (nowMs - lastRefillMs_) / refillMs();
    if (gained <= 0) return;
    lastRefillMs_ += gained * refillMs();
    tokens_ = static_cast<int>(std::min<std::int64_t>(kBurst, tokens_ + gained));
    if (tokens_ == kBurst) {
        fighting_ = false;
        lastRefillMs_ = nowMs;
    }
}

bool RaiseBudget::take(std::int64_t nowMs) {
    refill(nowMs);
    if (tokens_ == 0) return false;
    --tokens_;
    if (tokens_ == 0) fighting_ = true;
    return true;
}

}  // namespace kestavo::x11
