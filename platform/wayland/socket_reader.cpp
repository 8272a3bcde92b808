#include "platform/wayland/socket_reader.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kestavo::wayland {
namespace {

// A few pages: reading and splitting messages needs little.
constexpr std::size_t kStackBytes = 64 * 1024;

bool bytesWaiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 && count > 0;
}

}  // namespace

SocketReader::SocketReader(wl_display* display)
    : display_(display),
      idle_(wl_display_create_queue(display)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    // No signal goes to this thread: the loop takes them all.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    started_ = idle_ != nullptr && wake_ >= 0 && stop_ >= 0 &&
               pthread_create(&thread_, &attributes, &SocketReader::run, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    if (!started_) {
        if (idle_ != nullptr) wl_event_queue_destroy(idle_);
        if (wake_ >= 0) close(wake_);
        if (stop_ >= 0) close(stop_);
        throw std::runtime_error("cannot start the thread that reads the Wayland compositor's events");
    }
    pthread_setname_np(thread_, "kestavo-read");
}

SocketReader::~SocketReader() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(stop_, &one, sizeof one);
    pthread_join(thread_, nullptr);
    wl_event_queue_destroy(idle_);
    close(wake_);
    close(stop_);
}

void* SocketReader::run(void* self) {
    static_cast<SocketReader*>(self)->readUntilEnd();
    return nullptr;
}

void SocketReader::readUntilEnd() {
    int socket = wl_display_get_fd(display_);
    for (;;) {
        if (wl_display_prepare_read_queue(display_, idle_) != 0) break;
        pollfd fds[2] = {{socket, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display_);
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) {
            wl_display_cancel_read(display_);
            return;
        }
        // Closed, and all of it read: reading on would only fail, before
        // the loop has handled the compositor's last words (the protocol
        // error that made it close, say).
        if ((fds[0].revents & POLLHUP) && !bytesWaiting(socket)) {
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_read_events(display_) < 0) break;
        wake();
    }
    ended_.store(true, std::memory_order_release);
    wake();
}

void SocketReader::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
}

void SocketReader::acknowledge() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(wake_, &count, sizeof count);
}

}  // namespace kestavo::wayland
