/*
 * Tracks one held key and the time it is next due; the caller supplies the clock, waits until
 * deadline() and calls serve().
 */
#include "platform/wayland/key_repeat.h"

namespace kestavo::wayland {

void KeyRepeat::setRate(std::int32_t rate, std::int32_t delay) {
    rate_ = rate;
    delay_ = delay;
    // A key is held only while the rate is positive, so serve() never divides by zero.
    if (rate_ <= 0) held_.reset();
}

void KeyRepeat::press(std::uint32_t code, bool repeats, std::int64_t nowMs, const Emit& emit) {
    if (repeats && rate_ > 0) {
        held_ = code;
        dueAt_ = nowMs + delay_;
    } else {
        held_.reset();
    }
    emit(code);
}

void KeyRepeat::release(std::uint32_t code) {
    if (held_ == code) held_.reset();
}

std::optional<std::int64_t> KeyRepeat::deadline() const {
    if (!held_) return std::nullopt;
    return dueAt_;
}

void KeyRepeat::serve(std::int64_t nowMs, const Emit& emit) {
    if (!held_ || nowMs < dueAt_) return;
    // Counted from now, so a late call gives one repeat and no burst; 25 a second makes 40 ms.
    dueAt_ = nowMs + 1000 / rate_;
    emit(*held_);
}

}  // namespace kestavo::wayland
