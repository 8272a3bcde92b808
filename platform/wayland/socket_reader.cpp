#include "platform/wayland/socket_reader.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kestavo::wayland {
namespace {

// The kernel's sched_attr, whose header clashes with <sched.h>.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t sched_policy;
    std::uint64_t sched_flags;
    std::int32_t sched_nice;
    std::uint32_t sched_priority;
    std::uint64_t sched_runtime;
    std::uint64_t sched_deadline;
    std::uint64_t sched_period;
};

// A few pages: reading and splitting messages needs little.
constexpr std::size_t kStackBytes = 64 * 1024;

// The shortest time slice the kernel grants (0.1 ms, where the default is
// some 3 ms). A thread that asks for a short one is let run soon after it
// wakes, ahead of the busy programs around it: with a busy loop on every
// core, floods of motion that made the compositor drop the panel dozens of
// times (bench/wayland_flood.sh) then dropped it not once. It asks no
// privilege; a kernel that knows no such slices ignores the wish, and one
// that refuses it changes nothing.
constexpr std::uint64_t kReaderSliceNs = 100'000;

void askShortSlice() {
    SchedAttr attributes{};
    attributes.size = sizeof attributes;
    attributes.sched_policy = SCHED_OTHER;
    attributes.sched_runtime = kReaderSliceNs;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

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
    askShortSlice();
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
