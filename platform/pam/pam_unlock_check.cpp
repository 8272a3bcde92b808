#include "platform/pam/pam_unlock_check.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pam/pam_child.h"
#include "platform/pam/pam_protocol.h"
#include "platform/report/report.h"

namespace kestavo::pam {
namespace {

constexpr const char* kChildLost = "The password check ended before it answered. Type the password again.";

void wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

PamUnlockCheck::PamUnlockCheck(posix::DescriptorWatch& watch, std::string service)
    : watch_(watch), service_(std::move(service)), helper_(findHelper()) {
    spawn();
}

PamUnlockCheck::~PamUnlockCheck() { endChild(); }

bool PamUnlockCheck::spawn() {
    if (helper_.empty()) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    if (pid == 0) execChild(pair[1], helper_, service_);
    close(pair[1]);
    child_ = pid;
    socket_ = pair[0];
    watch_.watch(socket_, [this] { readable(); });
    return true;
}

void PamUnlockCheck::endChild() {
    if (socket_ < 0) return;
    watch_.forget(socket_);
    close(socket_);
    socket_ = -1;
    // Its end of the socket closes, and it ends: reaped here.
    waitpid(child_, nullptr, 0);
    child_ = 0;
}

void PamUnlockCheck::begin(std::string& attempt, std::function<void(const UnlockAnswer&)> answered) {
    answered_ = std::move(answered);
    answer_ = {};
    if (socket_ < 0 && !spawn()) {
        wipe(attempt);
        report::warning("cannot start the password check");
        finish(false, "The password cannot be checked now: Kestavo could not start its PAM process.");
        return;
    }
    char kind = attempt.size() >= kMaxAttempt ? kTooLong : kAttempt;
    iovec parts[2] = {{&kind, 1}, {attempt.data(), kind == kAttempt ? attempt.size() : 0}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    ssize_t sent = sendmsg(socket_, &message, MSG_NOSIGNAL);
    wipe(attempt);
    // A child gone already: the loop hears of it and refuses this check.
    if (sent < 0) readable();
}

void PamUnlockCheck::readable() {
    char packet[kMaxPacket];
    ssize_t length = socket_ >= 0 ? recv(socket_, packet, sizeof packet, MSG_DONTWAIT) : 0;
    if (length < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (length <= 0) {
        // The child died: a new one serves the next attempt.
        endChild();
        report::warning("the PAM process ended; a new one checks the next password");
        spawn();
        if (busy()) finish(false, kChildLost);
        return;
    }
    std::string text(packet + 1, static_cast<std::size_t>(length - 1));
    switch (packet[0]) {
    case kMessage:
        answer_.messages.push_back(std::move(text));
        break;
    case kAccepted:
        finish(true);
        break;
    case kRefused:
        finish(false, std::move(text));
        break;
    default:
        break;
    }
}

// Answers once; a verdict nobody waits for is dropped.
void PamUnlockCheck::finish(bool accepted, std::string error) {
    if (!busy()) return;
    UnlockAnswer answer = std::move(answer_);
    answer.accepted = accepted;
    if (!error.empty()) answer.messages.push_back(std::move(error));
    auto answered = std::move(answered_);
    answered_ = nullptr;
    answered(answer);
}

}  // namespace kestavo::pam
