#include "platform/wayland/reconnection.h"

#include <poll.h>

#include <stdexcept>
#include <string>

namespace kestavo::wayland {

bool ReconnectPolicy::lost(std::int64_t nowMs, bool protocolError) {
    if (nowMs - connectedAt_ >= kSettledMs) quickLosses_ = 0;
    if (!protocolError) return true;
    if (quickLosses_ >= kQuickLossesMadeAgain) return false;
    ++quickLosses_;
    return true;
}

void reconnect(std::optional<Connection>& connection, posix::CloseSignals* signals) {
    connection.reset();
    std::string why;
    for (int delayMs : kReconnectDelaysMs) {
        if (delayMs > 0) poll(nullptr, 0, delayMs);
        try {
            connection.emplace(signals);
            return;
        } catch (const std::runtime_error& error) {
            connection.reset();
            why = error.what();
        }
    }
    throw std::runtime_error("the Wayland compositor took no new connection: " + why);
}

}  // namespace kestavo::wayland
