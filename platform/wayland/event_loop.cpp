#include "platform/wayland/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/forms/events.h"
#include "platform/wayland/message_box_surface.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo::wayland {

EventLoop::EventLoop(Connection& connection, forms::Application& app, posix::CloseSignals& signals, Seat& seat)
    : connection_(connection), display_(connection.display()), app_(app), signals_(signals), seat_(seat) {
    pace();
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

// A timer under the floor retries at the floor while something does not
// hold yet.
void EventLoop::pace() {
    using forms::Application;
    bool inForce = host_ == nullptr || effectsInForce();
    bool wanted = host_ != nullptr && desktop_->locking();
    if (onLockState && (wanted != lockWanted_ || (wanted && inForce) != lockHeld_)) {
        lockWanted_ = wanted;
        lockHeld_ = wanted && inForce;
        onLockState(lockWanted_, lockHeld_);
    }
    app_.paceFastTimers(Application::kDisplayFloorMs, inForce ? Application::kHeartbeatMs : Application::kDisplayFloorMs);
}

void EventLoop::step() {
    // A close asked for while a message box was up waits for its end.
    if (closeRequested_ && !app_.modal()) {
        closeRequested_ = false;
        app_.requestClose(forms::vbAppTaskManager);
    }
    app_.serveTimers();
    pace();
    seat_.serveRepeat(app_.now());
    if (app_.ended()) return;
    host_->maintain();
    host_->applyGeometry();
    // The lock's requests reach the compositor before any painting starts.
    flush();
    host_->flushPaint();
    if (modal_ != nullptr) modal_->flushPaint();

    // Events read already are handled before waiting for more.
    if (wl_display_prepare_read(display_) != 0) {
        dispatchPending();
        return;
    }
    bool sent = flush();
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
    dispatchPending();
    if (descriptors_ != nullptr) app_.deliver([this] { descriptors_->serve(fds_, 2); });
}

bool EventLoop::dispatchPending() {
    int handled = wl_display_dispatch_pending(display_);
    if (handled < 0) connection_.fail();
    if (handled > 0) {
        app_.serveFastTimers();
        pace();
    }
    return handled > 0;
}

// Returns false while the socket is full and requests still wait.
bool EventLoop::flush() {
    if (wl_display_flush(display_) >= 0) return true;
    if (errno == EAGAIN) return false;
    wl_display_cancel_read(display_);
    connection_.fail();
}

int EventLoop::timeoutMs() const {
    if (closeRequested_ && !app_.modal()) return 0;
    std::int64_t now = app_.now();
    std::optional<std::int64_t> wake = app_.nextDeadline();
    if (std::optional<std::int64_t> repeat = seat_.repeatDeadline()) wake = std::min(wake.value_or(*repeat), *repeat);
    if (!wake) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(*wake - now, 0, 60'000));
}

}  // namespace kestavo::wayland
