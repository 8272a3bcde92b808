#include "platform/wayland/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/forms/events.h"
#include "platform/wayland/message_box_surface.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo::wayland {

EventLoop::EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seats& seats)
    : connection_(connection), display_(connection.display()), app_(app), signals_(signals), seats_(seats) {
    // The compositor keeps every effect and tells of each change.
    app_.paceFastTimersByEvents(forms::Application::LossReports::every);
}

void EventLoop::attach(WaylandHost& host, WaylandDesktopServices& desktop) {
    host_ = &host;
    desktop_ = &desktop;
}

int EventLoop::run() {
    while (!app_.ended()) step();
    return app_.exitStatus();
}

void EventLoop::runModal(MessageBoxSurface& box) {
    MessageBoxSurface* outer = modal_;
    modal_ = &box;
    while (!box.dismissed() && !app_.ended()) step();
    modal_ = outer;
}

bool EventLoop::effectsInForce() const { return host_->shown() && desktop_->inForce(); }

// Tells whether a lock is wanted and holds, and the runtime paces the tick
// by whether all holds.
void EventLoop::pace() {
    bool inForce = host_ == nullptr || effectsInForce();
    bool wanted = host_ != nullptr && desktop_->locking();
    if (onLockState && (wanted != lockWanted_ || (wanted && inForce) != lockHeld_)) {
        lockWanted_ = wanted;
        lockHeld_ = wanted && inForce;
        onLockState(lockWanted_, lockHeld_);
    }
    app_.effectsHeld(inForce);
}

void EventLoop::step() {
    // A close asked for while a message box was up waits for its end.
    if (closeRequested_ && !app_.modal()) {
        closeRequested_ = false;
        app_.requestClose(forms::vbAppTaskManager);
    }
    app_.serveTimers();
    pace();
    seats_.serveRepeat(app_.now());
    if (app_.ended()) return;
    host_->maintain();
    host_->applyGeometry();
    desktop_->held().showMoves(app_.now());
    // The lock's requests reach the compositor before any painting starts.
    flush();
    host_->flushPaint();
    if (modal_ != nullptr) modal_->flushPaint();

    // Events read already are handled before waiting for more.
    if (wl_display_prepare_read(display_) != 0) {
        readAll();
        return;
    }
    bool sent = flush(true);
    fds_.assign({{connection_.fd(), static_cast<short>(POLLIN | (sent ? 0 : POLLOUT)), 0},
                 {signals_.fd(), POLLIN, 0}});
    if (descriptors_ != nullptr) descriptors_->addTo(fds_);
    if (poll(fds_.data(), fds_.size(), timeoutMs()) < 0) {
        wl_display_cancel_read(display_);
        if (errno != EINTR) connection_.fail();
        return;
    }
    if (fds_[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display_) < 0) connection_.fail();
    } else {
        wl_display_cancel_read(display_);
    }
    if ((fds_[1].revents & POLLIN) && signals_.drain()) closeRequested_ = true;
    readAll();
    if (descriptors_ != nullptr) app_.deliver([this] { descriptors_->serve(fds_, 2); });
}

// A compositor drops a client whose socket stays full, and a flood of
// motion fills it fast: everything the socket holds is read and handled,
// without waiting, before anything is painted; the form then hears of
// the last motion once. A flood that never ends still lets the timers
// and the painting in after a megabyte.
void EventLoop::readAll() {
    bool handled = dispatchPending();
    for (int read = 0; read < kMaxReadsPerStep; ++read) {
        if (wl_display_prepare_read(display_) != 0) {
            handled = dispatchPending() || handled;
            continue;
        }
        pollfd fd = {connection_.fd(), POLLIN, 0};
        int ready = poll(&fd, 1, 0);
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            if (ready < 0 && errno != EINTR) connection_.fail();
            break;
        }
        if (wl_display_read_events(display_) < 0) connection_.fail();
        handled = dispatchPending() || handled;
    }
    if (!handled) return;
    host_->deliverMotion();
    app_.serveFastTimers();
    pace();
}

bool EventLoop::dispatchPending() {
    int handled = wl_display_dispatch_pending(display_);
    if (handled < 0) connection_.fail();
    return handled > 0;
}

bool EventLoop::flush(bool reading) {
    if (wl_display_flush(display_) >= 0) return true;
    if (errno == EAGAIN) return false;
    if (errno == EPIPE) {
        // The compositor closed the connection: what it said last, the
        // protocol error that made it close, waits to be read.
        if (reading) {
            wl_display_read_events(display_);
        } else {
            wl_display_dispatch(display_);
        }
        wl_display_dispatch_pending(display_);
    } else if (reading) {
        wl_display_cancel_read(display_);
    }
    connection_.fail();
}

int EventLoop::timeoutMs() const {
    if (closeRequested_ && !app_.modal()) return 0;
    std::int64_t now = app_.now();
    std::optional<std::int64_t> wake = app_.nextDeadline();
    for (std::optional<std::int64_t> due : {seats_.repeatDeadline(), desktop_->held().showDeadline()}) {
        if (due) wake = std::min(wake.value_or(*due), *due);
    }
    if (!wake) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(*wake - now, 0, 60'000));
}

}  // namespace kestavo::wayland
