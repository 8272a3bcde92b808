#include "platform/wayland/seats.h"

#include <algorithm>

#include "platform/report/report.h"

namespace kestavo::wayland {

// The keymaps come whole from the compositor: no include path is needed,
// and none missing on the system can keep the context from starting.
Seats::Seats(Connection& connection, const forms::Clock& clock)
    : connection_(connection),
      clock_(clock),
      xkb_(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES)),
      arrow_(connection) {
    if (xkb_ == nullptr) report::warning("xkbcommon could not start: no keyboard's keys will type anything");
    for (const SeatGlobal& seat : connection_.seats()) add(seat.name, seat.version);
    connection_.onSeatAnnounced = [this](std::uint32_t name, std::uint32_t version) {
        add(name, version);
        if (onSeatAdded) onSeatAdded();
    };
    connection_.onSeatWithdrawn = [this](std::uint32_t name) { remove(name); };
}

Seats::~Seats() {
    connection_.onSeatAnnounced = nullptr;
    connection_.onSeatWithdrawn = nullptr;
    seats_.clear();
    if (xkb_ != nullptr) xkb_context_unref(xkb_);
}

void Seats::add(std::uint32_t name, std::uint32_t version) {
    seats_.push_back(std::make_unique<Seat>(*this, connection_.bindSeat(name, version), name));
}

void Seats::remove(std::uint32_t name) {
    auto at = std::find_if(seats_.begin(), seats_.end(), [&](const auto& seat) { return seat->name() == name; });
    if (at == seats_.end()) return;
    bool hadPointer = (*at)->pointer() != nullptr;
    seats_.erase(at);
    if (hadPointer) pointerChanged();
}

std::size_t Seats::pointerCount() const {
    return static_cast<std::size_t>(
        std::count_if(seats_.begin(), seats_.end(), [](const auto& seat) { return seat->pointer() != nullptr; }));
}

bool Seats::pointerOn(wl_surface* surface, double& x, double& y) const {
    for (const auto& seat : seats_) {
        if (seat->pointer() != nullptr && seat->pointerSurface() == surface) {
            x = seat->pointerX();
            y = seat->pointerY();
            return true;
        }
    }
    return false;
}

void Seats::hideCursor(bool hidden) {
    cursorHidden_ = hidden;
    for (const auto& seat : seats_) seat->hideCursor(hidden);
}

std::optional<std::int64_t> Seats::repeatDeadline() const {
    std::optional<std::int64_t> first;
    for (const auto& seat : seats_) {
        if (std::optional<std::int64_t> due = seat->repeatDeadline()) first = std::min(first.value_or(*due), *due);
    }
    return first;
}

void Seats::serveRepeat(std::int64_t nowMs) {
    for (const auto& seat : seats_) seat->serveRepeat(nowMs);
}

void Seats::pointerChanged() {
    if (onPointerChanged) onPointerChanged();
}

void Seats::keyboardFocus(wl_surface* surface, bool entered) {
    if (onKeyboardFocus) onKeyboardFocus(surface, entered);
}

void Seats::keymapFailed(const std::string& why) {
    report::warning("the keyboard's keymap from the compositor is unusable: " + why +
                "; that keyboard's keys type nothing until the compositor sends one that works");
    if (onKeymapFailed) onKeymapFailed();
}

}  // namespace kestavo::wayland
