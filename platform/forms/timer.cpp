#include "platform/forms/timer.h"

#include <algorithm>

#include "platform/forms/application.h"

namespace kestavo::forms {

void Timer::Interval(int milliseconds) {
    interval_ = std::max(0, milliseconds);
    if (app_ != nullptr) app_->timerChanged(*this);
}

// Enabling a running timer keeps its schedule; only a stopped one restarts.
void Timer::Enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (app_ != nullptr) app_->timerChanged(*this);
}

}  // namespace kestavo::forms
