#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/forms/application.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/descriptor_watch.h"
#include "platform/posix/freed_heap.h"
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
class EventLoop {
public:
    EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seats& seats);
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void attach(WaylandHost& host, WaylandDesktopServices& desktop);
    // Told when a lock comes to be wanted or not (`wanted`), and whether all
    // its effects are in force now (the compositor's "locked" included).
    std::function<void(bool wanted, bool held)> onLockState;
    // Other descriptors to wait on beside the display and the signals.
    void watch(posix::DescriptorWatch& descriptors) { descriptors_ = &descriptors; }

    // Runs until the program ends; returns its exit status.
    int run();
    // Runs until `box` is dismissed, the program ends or the connection
    // is lost; run() then throws the loss.
    void runModal(MessageBoxSurface& box);

private:
    // How often the wait for the compositor's last words looks again.
    static constexpr int kLastWordsPollMs = 10;

    void step();
    void pace();
    bool effectsInForce() const;
    // Handles what the reader has queued: false if there was nothing.
    bool handleEvents();
    bool dispatchPending();
    // Sends what waits; false while the socket is full.
    bool flush();
    [[noreturn]] void lost();
    int timeoutMs() const;

    Connection& connection_;
    wl_display* display_;
    forms::Application& app_;
    posix::CloseSignals& signals_;
    Seats& seats_;
    WaylandHost* host_ = nullptr;
    WaylandDesktopServices* desktop_ = nullptr;
    MessageBoxSurface* modal_ = nullptr;
    posix::DescriptorWatch* descriptors_ = nullptr;
    SocketReader reader_;
    std::vector<pollfd> fds_;
    bool closeRequested_ = false;
    bool lostInBox_ = false;
    bool lockWanted_ = false;
    bool lockHeld_ = false;
    posix::SettledHeap heap_;
};

}  // namespace kestavo::wayland
