#include "platform/wayland/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/forms/events.h"
#include "platform/wayland/message_box_surface.h"
#include "platform/wayland/timed_roundtrip.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo::wayland {

EventLoop::EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seats& seats)
    : connection_(connection),
      display_(connection.display()),
      app_(app),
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

int EventLoop::run() {
    while (!app_.ended()) {
        if (lostInBox_) connection_.fail();
        step();
    }
    return app_.exitStatus();
}

// A connection lost under a box takes the box with it: the handler that
// asked for it goes on, and the loop outside tells of the loss once out
// of every handler.
void EventLoop::runModal(MessageBoxSurface& box) {
    MessageBoxSurface* outer = modal_;
    modal_ = &box;
    try {
        while (!box.dismissed() && !app_.ended() && !lostInBox_) step();
    } catch (const ConnectionLost&) {
        lostInBox_ = true;
    }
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
    if (handleEvents()) return;
    bool sent = flush();
    fds_.assign({{reader_.fd(), POLLIN, 0},
                 {signals_.fd(), POLLIN, 0},
                 {sent ? -1 : connection_.fd(), POLLOUT, 0}});
    if (descriptors_ != nullptr) descriptors_->addTo(fds_);
    int timeout = timeoutMs();
    heap_.beforeWait(lockHeld_, timeout < 0);
    if (poll(fds_.data(), fds_.size(), timeout) < 0) {
        if (errno != EINTR) connection_.fail();
        return;
    }
    if ((fds_[1].revents & POLLIN) && signals_.drain()) closeRequested_ = true;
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
