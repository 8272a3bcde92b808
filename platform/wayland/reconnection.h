#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/posix/close_signals.h"
#include "platform/wayland/connection.h"

namespace kestavo::wayland {

// When a connection the compositor dropped is made again. One it closed
// unasked (for falling behind a flood of motion on a busy machine, say) is
// made again every time, however often: a flood that goes on drops the
// program again and again, and giving up would end the lock. One it ended
// for a protocol error soon after it was made, as for a fault of ours it
// will not take, is given up on after a few such losses in a row.
class ReconnectPolicy {
public:
    // A connection that lived this long worked.
    static constexpr std::int64_t kSettledMs = 2000;
    // Connections ended for a protocol error before they worked, in a
    // row, that are made again.
    static constexpr int kQuickLossesMadeAgain = 3;

    // A connection was made at `nowMs`.
    void connected(std::int64_t nowMs) { connectedAt_ = nowMs; }
    // The connection made last was lost at `nowMs`, for a protocol error
    // or not: whether to make another.
    bool lost(std::int64_t nowMs, bool protocolError);

private:
    std::int64_t connectedAt_ = 0;
    int quickLosses_ = 0;
};

// The waits before each attempt to connect again, in milliseconds: at
// once, then a little longer each time. A compositor that is gone leaves
// its socket missing or refusing for good, which the last attempt tells,
// about 1.5 s after the loss.
inline constexpr std::array<int, 6> kReconnectDelaysMs = {0, 50, 100, 200, 400, 800};

// Connects to the compositor again in `connection`, trying each of the
// waits above; throws the last attempt's failure. `signals`, if given, ends
// the program when a close signal comes while it waits for the compositor;
// a locked panel gives none, so that a close waits for the new loop, which
// refuses it.
void reconnect(std::optional<Connection>& connection, posix::CloseSignals* signals);

}  // namespace kestavo::wayland
