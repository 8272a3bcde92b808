#include "platform/wayland/timed_roundtrip.h"

#include <poll.h>

#include <cerrno>
#include <cstdint>

namespace kestavo::wayland {
namespace {

void onDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener kDoneListener = {
    .done = onDone,
};

// One wait for the compositor's next words: handled, silent, broken or
// interrupted by a close request.
Roundtrip readOnce(wl_display* display, int closeFd) {
    if (wl_display_prepare_read(display) != 0) {
        return wl_display_dispatch_pending(display) < 0 ? Roundtrip::Failed : Roundtrip::Done;
    }
    int flushed = wl_display_flush(display);
    if (flushed < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return Roundtrip::Failed;
    }
    short events = static_cast<short>(POLLIN | (flushed < 0 ? POLLOUT : 0));
    pollfd fds[2] = {{wl_display_get_fd(display), events, 0}, {closeFd, POLLIN, 0}};
    int ready = poll(fds, closeFd >= 0 ? 2 : 1, kAnswerLimitMs);
    bool readable = ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP));
    bool closeAsked = ready > 0 && closeFd >= 0 && (fds[1].revents & POLLIN);
    if (!readable || closeAsked) {
        wl_display_cancel_read(display);
        if (ready < 0) return errno == EINTR ? Roundtrip::Done : Roundtrip::Failed;
        if (closeAsked) return Roundtrip::CloseAsked;
        // Room to write came, not an answer: wait again.
        return ready == 0 ? Roundtrip::Silent : Roundtrip::Done;
    }
    if (wl_display_read_events(display) < 0) return Roundtrip::Failed;
    return wl_display_dispatch_pending(display) < 0 ? Roundtrip::Failed : Roundtrip::Done;
}

}  // namespace

Roundtrip roundtripWhileAnswered(wl_display* display, int closeFd) {
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kDoneListener, &done);
    Roundtrip result = Roundtrip::Done;
    while (!done && result == Roundtrip::Done) result = readOnce(display, closeFd);
    wl_callback_destroy(callback);
    return done ? Roundtrip::Done : result;
}

}  // namespace kestavo::wayland
