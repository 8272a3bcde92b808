#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/events.h"

namespace kestavo::forms {

class Application;

// A timer raises onTimer every Interval milliseconds while Enabled. Like the
// system's own timers it never ticks faster than every 10 ms, and a late
// tick is served once, not caught up.
class Timer {
public:
    explicit Timer(std::string name) : name_(std::move(name)) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }

    int Interval() const { return interval_; }
    void Interval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void Enabled(bool value);

    ClickHandler onTimer;

    void attach(Application* app) { app_ = app; }

    // The runtime's bookkeeping: when the next tick is due, if scheduled.
    bool scheduled() const { return enabled_ && interval_ > 0 && app_ != nullptr; }
    std::int64_t due() const { return due_; }
    void setDue(std::int64_t due) { due_ = due; }

private:
    std::string name_;
    int interval_ = 0;
    bool enabled_ = true;
    std::int64_t due_ = 0;
    Application* app_ = nullptr;
};

inline constexpr int kShortestTimerInterval = 10;

}  // namespace kestavo::forms
