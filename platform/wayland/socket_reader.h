#pragma once

#include <pthread.h>
#include <wayland-client.h>

#include <atomic>

namespace kestavo::wayland {

// Moves the compositor's bytes from the socket into libwayland's event
// queue on a thread of its own. A compositor drops a client whose socket
// stays full, and a flood of motion fills it in some 17 ms: a user
// interface thread that paints, compiles a keymap or waits that long for
// the processor must not be what empties it. The thread runs no handler
// and touches nothing of the program: it only reads, and says so through
// fd(); the loop dispatches every event on its own thread, as before.
// It asks the kernel for a short time slice, so that a busy machine lets
// it read soon after bytes come. Nothing wakes it while the compositor is
// silent.
class SocketReader {
public:
    explicit SocketReader(wl_display* display);
    // Stops the thread, which reads nothing more.
    ~SocketReader();
    SocketReader(const SocketReader&) = delete;
    SocketReader& operator=(const SocketReader&) = delete;

    // Readable once events were queued, or the reading ended, since the
    // last acknowledge().
    int fd() const { return wake_; }
    void acknowledge();
    // The reading is over: the compositor closed the connection, and
    // everything it sent before is queued, or reading failed and the
    // display holds the error.
    bool ended() const { return ended_.load(std::memory_order_acquire); }

private:
    static void* run(void* self);
    void readUntilEnd();
    void wake();

    wl_display* display_;
    // No proxy is on it, so preparing to read never asks for a dispatch.
    wl_event_queue* idle_;
    int wake_ = -1;
    int stop_ = -1;
    pthread_t thread_{};
    bool started_ = false;
    std::atomic<bool> ended_{false};
};

}  // namespace kestavo::wayland
