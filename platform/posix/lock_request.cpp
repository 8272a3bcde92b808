#include "platform/posix/lock_request.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/report/report.h"

namespace kestavo::posix {
namespace {

constexpr std::size_t kLongestLine = 64;
constexpr std::size_t kMostAskers = 16;
constexpr std::string_view kLock = "lock";
constexpr std::string_view kLockWithChord = "lock exit-chord";
constexpr std::string_view kHeld = "held";
constexpr std::string_view kRefused = "refused ";

bool addressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

void sendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

}  // namespace

LockRequestServer::LockRequestServer(DescriptorWatch& watch, std::string path,
                                     std::function<void(bool exitChord, LockReply)> asked)
    : watch_(watch), path_(std::move(path)), asked_(std::move(asked)) {
    sockaddr_un address;
    if (!addressOf(path_, address)) {
        report::warning("no lock requests: the socket's path is too long: " + path_);
        return;
    }
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listening_ < 0) return;
    unlink(path_.c_str());
    if (bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listening_, static_cast<int>(kMostAskers)) != 0) {
        report::warning("no lock requests: cannot listen on " + path_ + ": " + std::strerror(errno));
        ::close(listening_);
        listening_ = -1;
        return;
    }
    watch_.watch(listening_, [this] { accept(); });
}

LockRequestServer::~LockRequestServer() {
    while (!askers_.empty()) close(*askers_.front());
    if (listening_ < 0) return;
    watch_.forget(listening_);
    ::close(listening_);
    unlink(path_.c_str());
}

void LockRequestServer::accept() {
    for (;;) {
        int fd = accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!sameUser(fd) || askers_.size() >= kMostAskers) {
            ::close(fd);
            continue;
        }
        auto asker = std::make_shared<Asker>(Asker{fd, {}});
        askers_.push_back(asker);
        watch_.watch(fd, [this, asker] { readable(asker); });
    }
}

// One line, then only the asker's end is awaited: it closes once it has
// read the answer, or when it gives up.
void LockRequestServer::readable(const std::shared_ptr<Asker>& asker) {
    char bytes[kLongestLine];
    ssize_t got = recv(asker->fd, bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        close(*asker);
        return;
    }
    if (asker->told) return;
    asker->line.append(bytes, static_cast<std::size_t>(got));
    std::size_t end = asker->line.find('\n');
    if (end == std::string::npos) {
        if (asker->line.size() > kLongestLine) close(*asker);
        return;
    }
    std::string_view line(asker->line.data(), end);
    if (line != kLock && line != kLockWithChord) {
        close(*asker);
        return;
    }
    asker->told = true;
    std::weak_ptr<Asker> weak = asker;
    asked_(line == kLockWithChord, [weak](const std::optional<std::string>& refusal) {
        std::shared_ptr<Asker> to = weak.lock();
        if (!to || to->fd < 0) return;
        std::string answer = refusal ? std::string(kRefused) + *refusal : std::string(kHeld);
        std::replace(answer.begin(), answer.end(), '\n', ' ');
        sendAll(to->fd, answer + "\n");
    });
}

void LockRequestServer::close(Asker& asker) {
    if (asker.fd >= 0) {
        watch_.forget(asker.fd);
        ::close(asker.fd);
        asker.fd = -1;
    }
    std::erase_if(askers_, [&](const std::shared_ptr<Asker>& a) { return a.get() == &asker; });
}

AskedLock askToLock(const std::string& path, bool exitChord, CloseSignals& signals, int limitMs) {
    sockaddr_un address;
    if (!addressOf(path, address)) return {AskedLock::OwnerGone, {}};
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {AskedLock::OwnerGone, {}};
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {AskedLock::OwnerGone, {}};
    }
    sendAll(fd, std::string(exitChord ? kLockWithChord : kLock) + "\n");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    std::string answer;
    AskedLock outcome{AskedLock::Unanswered, {}};
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fds[2] = {{fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if ((fds[1].revents & POLLIN) && signals.drain()) {
            outcome = {AskedLock::Closed, {}};
            break;
        }
        if (fds[0].revents == 0) continue;
        char bytes[256];
        ssize_t got = recv(fd, bytes, sizeof bytes, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            outcome = {AskedLock::OwnerGone, {}};
            break;
        }
        answer.append(bytes, static_cast<std::size_t>(got));
        std::size_t end = answer.find('\n');
        if (end == std::string::npos) continue;
        answer.resize(end);
        if (answer == kHeld) {
            outcome = {AskedLock::Held, {}};
        } else if (answer.starts_with(kRefused)) {
            outcome = {AskedLock::Refused, answer.substr(kRefused.size())};
        } else {
            outcome = {AskedLock::Refused, "an answer nobody understands"};
        }
        break;
    }
    ::close(fd);
    return outcome;
}

}  // namespace kestavo::posix
