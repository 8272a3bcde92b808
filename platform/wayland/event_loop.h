#pragma once

#include <poll.h>

#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/event_loop_core.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/descriptor_watch.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/seats.h"
#include "platform/wayland/socket_reader.h"

namespace kestavo::wayland {

class WaylandHost;
class WaylandDesktopServices;
class MessageBoxSurface;

// The one loop of the program: the compositor's events, the timers, key
// repeat and the close signals, one at a time on one thread. Only the
// reading of the socket happens beside it, on the reader's thread; the
// loop waits in poll() on the reader's word and the signals until
// something is due; a signal is a close request from another program. A
// broken connection throws.
//
// Every effect of the lock is a standing state that the compositor's events
// report lost: the loop tells the runtime after each batch whether all is in
// force, and the runtime paces the enforcement tick by it (no wake-up while
// all holds, the display's floor while something does not).
//
// The lock's effects, for onLockState: the form shown and every effect of
// the desktop in force, the compositor's "locked" included. A connection
// lost under a message box ends every box's modal run; run() then throws
// the loss.
class EventLoop final : public forms::EventLoopCore<MessageBoxSurface> {
public:
    EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seats& seats);

    void attach(WaylandHost& host, WaylandDesktopServices& desktop);
    // Other descriptors to wait on beside the display and the signals.
    void watch(posix::DescriptorWatch& descriptors) { descriptors_ = &descriptors; }

private:
    // How often the wait for the compositor's last words looks again.
    static constexpr int kLastWordsPollMs = 10;

    void step() override;
    bool modalCutShort() const override { return lostInBox_; }
    // One turn: serve what is due, paint, wait and read.
    void turn();
    void pace();
    bool effectsInForce() const;
    // Handles what the reader has queued: false if there was nothing.
    bool handleEvents();
    bool dispatchPending();
    // Sends what waits; false while the socket is full.
    bool flush();
    [[noreturn]] void lost();

    Connection& connection_;
    wl_display* display_;
    posix::CloseSignals& signals_;
    Seats& seats_;
    WaylandHost* host_ = nullptr;
    WaylandDesktopServices* desktop_ = nullptr;
    posix::DescriptorWatch* descriptors_ = nullptr;
    SocketReader reader_;
    std::vector<pollfd> fds_;
    bool lostInBox_ = false;
};

}  // namespace kestavo::wayland
