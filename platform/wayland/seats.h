#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/cursor_arrow.h"
#include "platform/wayland/seat.h"

namespace kestavo::wayland {

// Every seat the compositor has, those that come later too: a keyboard
// or pointer on any of them types the password and reaches the chord, as
// the same user's hands would. Their input goes to one sink; they share
// the keymap compiler and the cursor's arrow.
class Seats {
public:
    Seats(Connection& connection, const forms::Clock& clock);
    ~Seats();
    Seats(const Seats&) = delete;
    Seats& operator=(const Seats&) = delete;

    void setSink(InputSink& sink) { sink_ = &sink; }
    InputSink* sink() const { return sink_; }

    // Every pointer there is now; told when one comes or goes.
    template <class F>
    void forEachPointer(F&& f) const {
        for (const auto& seat : seats_) {
            if (seat->pointer() != nullptr) f(seat->pointer());
        }
    }
    std::size_t pointerCount() const;
    std::function<void()> onPointerChanged;
    // Whether a seat's pointer is over `surface`, and where, in its pixels.
    bool pointerOn(wl_surface* surface, double& x, double& y) const;
    // Every keyboard there is now, with the surface it types into.
    template <class F>
    void forEachKeyboard(F&& f) const {
        for (const auto& seat : seats_) {
            if (seat->hasKeyboard()) f(seat->keyboardSurface());
        }
    }
    // Told when a keyboard's focus comes to a surface or leaves it.
    std::function<void(wl_surface* surface, bool entered)> onKeyboardFocus;
    // Told when a seat appears after the start.
    std::function<void()> onSeatAdded;
    // Told when a keyboard's keymap cannot be read or compiled, after the
    // warning: that keyboard types nothing until a keymap that compiles.
    std::function<void()> onKeymapFailed;

    // The arrow of the user's cursor theme.
    CursorArrow& arrow() { return arrow_; }
    // Hides the compositor's cursor over our surfaces on every seat, or
    // shows it again.
    void hideCursor(bool hidden);
    bool cursorHidden() const { return cursorHidden_; }

    // When a held key repeats next, on any seat.
    std::optional<std::int64_t> repeatDeadline() const;
    void serveRepeat(std::int64_t nowMs);

    // For the seats themselves.
    Connection& connection() { return connection_; }
    const forms::Clock& clock() const { return clock_; }
    // Null if no context could be made: no keymap compiles then.
    xkb_context* xkb() const { return xkb_; }
    void pointerChanged();
    void keyboardFocus(wl_surface* surface, bool entered);
    void keymapFailed(const std::string& why);

private:
    void add(std::uint32_t name, std::uint32_t version);
    void remove(std::uint32_t name);

    Connection& connection_;
    const forms::Clock& clock_;
    InputSink* sink_ = nullptr;
    xkb_context* xkb_;
    CursorArrow arrow_;
    bool cursorHidden_ = false;
    std::vector<std::unique_ptr<Seat>> seats_;
};

}  // namespace kestavo::wayland
