#include "app/lock_handover.h"
#include "platform/report/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace kestavo {
namespace {

constexpr char kHeld = 'L';

// A descriptor number that is open; -1 for anything else.
int openDescriptor(const char* text) {
    if (text == nullptr) return -1;
    std::string_view digits(text);
    int fd = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error != std::errc() || end != digits.data() + digits.size() || fd < 3) return -1;
    return fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

}  // namespace

LockHandover::LockHandover() {
    const char* named = std::getenv("XSS_SLEEP_LOCK_FD");
    sleepLock_ = openDescriptor(named);
    if (named != nullptr && sleepLock_ < 0) {
        report::warningf("XSS_SLEEP_LOCK_FD names no open descriptor: '%s'", named);
    }
    // Not for the programs the lock starts, nor for a second Kestavo.
    unsetenv("XSS_SLEEP_LOCK_FD");
    if (sleepLock_ >= 0) fcntl(sleepLock_, F_SETFD, FD_CLOEXEC);
}

LockHandover::~LockHandover() {
    if (parent_ >= 0) close(parent_);
}

void LockHandover::forkAndWait() {
    if (parent_ >= 0) return;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot fork: no pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid > 0) {
        close(pipeFds[1]);
        // The child holds the sleep lock from now on.
        if (sleepLock_ >= 0) close(sleepLock_);
        char word = 0;
        ssize_t got;
        do {
            got = read(pipeFds[0], &word, 1);
        } while (got < 0 && errno == EINTR);
        // A lock that could not be had has said why on stderr already.
        std::_Exit(got == 1 && word == kHeld ? 0 : 1);
    }
    close(pipeFds[0]);
    parent_ = pipeFds[1];
    // Out of the caller's session and terminal, as a daemon; its output is
    // nobody's, its warnings still reach stderr and the system log.
    setsid();
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

void LockHandover::held() {
    if (told_) return;
    told_ = true;
    if (sleepLock_ >= 0) close(sleepLock_);
    sleepLock_ = -1;
    if (parent_ >= 0) {
        ssize_t written = write(parent_, &kHeld, 1);
        (void)written;
        close(parent_);
        parent_ = -1;
    }
}

}  // namespace kestavo
