#pragma once

namespace kestavo::wayland {

// A listener table's entry for an event its client has no use for: it
// turns into a function of the entry's type that does nothing, so that a
// table names every event, the ones it ignores too.
struct IgnoredEvent {
    template <typename... Args>
    using Handler = void (*)(void*, Args...);

    template <typename... Args>
    constexpr operator Handler<Args...>() const {
        return [](void*, Args...) {};
    }
};

inline constexpr IgnoredEvent ignored;

}  // namespace kestavo::wayland
