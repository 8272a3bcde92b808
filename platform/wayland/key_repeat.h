#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kestavo::wayland {

// Repeats the key held down, as the compositor's repeat_info says: after
// `delay` ms, then `rate` times a second, until it is released, the
// keymap changes (a key code means another key then) or the focus goes.
// A key's handler may run a modal loop that sees the key's release, so a
// press is recorded before it is handled.
class KeyRepeat {
public:
    using Emit = std::function<void(std::uint32_t code)>;

    void setRate(std::int32_t rate, std::int32_t delay);
    // A press of `code`; `repeats` is the keymap's word for it.
    void press(std::uint32_t code, bool repeats, std::int64_t nowMs, const Emit& emit);
    void release(std::uint32_t code);
    void cancel() { held_.reset(); }

    std::optional<std::int64_t> deadline() const;
    // Emits the held key again if its repeat is due.
    void serve(std::int64_t nowMs, const Emit& emit);

private:
    std::int32_t rate_ = 25;    // keys per second; 0 is no repeat
    std::int32_t delay_ = 600;  // ms before the first repeat
    std::optional<std::uint32_t> held_;
    std::int64_t dueAt_ = 0;
};

}  // namespace kestavo::wayland
