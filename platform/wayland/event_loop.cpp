#include "platform/wayland/event_loop.h"

#include <poll.h>

#include <cerrno>

#include "platform/wayland/message_box_surface.h"
#include "platform/wayland/timed_roundtrip.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo::wayland {

EventLoop::EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seats& seats)
    : EventLoopCore(app),
      connection_(connection),
      display_(connection.display()),
      signals_(signals),
      seats_(seats),
      reader_(connection.display()) {
    // The compositor keeps every effect and tells of each change.
    app_.paceFastTimersByEvents(forms::Application::LossReports::every);
}

void EventLoop::attach(WaylandHost& host, WaylandDesktopServices& desktop) {
    host_ = &host;
    desktop_ = &desktop;
}

// A connection lost under a box takes the box with it: the handler that
// asked for it goes on, and the loop outside tells of the loss once out
// of every handler.
void EventLoop::step() {
    if (lostInBox_) {
        if (modal_ == nullptr) connection_.fail();
        return;
    }
    if (modal_ == nullptr) {
        turn();
        return;
    }
    try {
        turn();
    } catch (const ConnectionLost&) {
        lostInBox_ = true;
    }
}

bool EventLoop::effectsInForce() const { return host_->shown() && desktop_->inForce(); }

// Tells whether a lock is wanted and holds, and the runtime paces the tick
// by whether all holds.
void EventLoop::pace() {
    bool inForce = host_ == nullptr || effectsInForce();
    bool wanted = host_ != nullptr && desktop_->locking();
    effectsChecked(wanted, inForce);
}

void EventLoop::turn() {
    serveAskedClose();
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
    host_->followLockState();
    if (modal_ != nullptr) modal_->flushPaint();
    // A lock that holds now is told so once what it painted has gone out,
    // before anything is read that the lock does not need to show.
    flush();
    pace();
    host_->prepareAhead();

    // Events read already are handled before waiting for more.
    if (handleEvents()) return;
    bool sent = flush();
    fds_.assign({{reader_.fd(), POLLIN, 0},
                 {signals_.fd(), POLLIN, 0},
                 {sent ? -1 : connection_.fd(), POLLOUT, 0}});
    if (descriptors_ != nullptr) descriptors_->addTo(fds_);
    int timeout = waitMs({seats_.repeatDeadline(), desktop_->held().showDeadline()});
    heap_.beforeWait(lockHeld(), timeout < 0);
    if (poll(fds_.data(), fds_.size(), timeout) < 0) {
        // Interrupted, or out of memory for the moment: the next turn waits
        // again, as the X11 loop does, rather than drop a connection that
        // works. Any other failure is taken for the connection's.
        if (errno != EINTR && errno != EAGAIN && errno != ENOMEM) connection_.fail();
        return;
    }
    if ((fds_[1].revents & POLLIN) && signals_.drain()) askClose();
    handleEvents();
    if (descriptors_ != nullptr) app_.deliver([this] { descriptors_->serve(fds_, 3); });
}

// Everything the reader has queued is handled before anything is painted;
// the form then hears of the last motion once.
bool EventLoop::handleEvents() {
    reader_.acknowledge();
    // All that the reader read before it ended is queued by now.
    bool ended = reader_.ended();
    bool handled = dispatchPending();
    if (ended) lost();
    if (!handled) return false;
    host_->deliverMotion();
    app_.serveFastTimers();
    pace();
    return true;
}

bool EventLoop::dispatchPending() {
    int handled = wl_display_dispatch_pending(display_);
    if (handled < 0) connection_.fail();
    return handled > 0;
}

bool EventLoop::flush() {
    if (wl_display_flush(display_) >= 0) return true;
    if (errno == EAGAIN) return false;
    if (errno == EPIPE) lost();
    connection_.fail();
}

// The compositor closed the connection: what it said last, the protocol
// error that made it close, is read and handled before the loss is told.
void EventLoop::lost() {
    for (int waited = 0; !reader_.ended() && waited < kAnswerLimitMs; waited += kLastWordsPollMs) {
        pollfd fd = {reader_.fd(), POLLIN, 0};
        poll(&fd, 1, kLastWordsPollMs);
        reader_.acknowledge();
    }
    wl_display_dispatch_pending(display_);
    connection_.fail();
}

}  // namespace kestavo::wayland
