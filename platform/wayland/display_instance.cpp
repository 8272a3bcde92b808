#include "platform/wayland/display_instance.h"

#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/wayland/display_socket.h"

namespace kestavo::wayland {
namespace {

constexpr const char* kLocked = "locked ";
// A lock without the compositor's session lock (sway 1.7).
constexpr const char* kHolding = "holding ";

// The process at the other end of the display's socket, with the time it
// started, so that a pid used again by another process does not count.
std::string compositorIdentity(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return "unknown";
    std::string pid = std::to_string(peer.pid);
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the name in parentheses, which may hold spaces, come the state
    // (field 3) and at last the start time (field 22).
    std::size_t close = line.rfind(')');
    std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
    std::string field;
    for (int index = 3; fields >> field; ++index) {
        if (index == 22) return pid + " " + field;
    }
    return pid + " 0";
}

}  // namespace

std::string DisplayInstance::lockFilePath() {
    std::string socket = displaySocketPath();
    std::size_t slash = socket.rfind('/');
    std::string directory = slash == std::string::npos ? "." : socket.substr(0, slash);
    std::string name = slash == std::string::npos ? socket : socket.substr(slash + 1);
    return directory + "/kestavo-" + name + ".lock";
}

std::string DisplayInstance::requestSocketPath() {
    std::string path = lockFilePath();
    return path.substr(0, path.size() - std::string_view(".lock").size()) + ".sock";
}

DisplayInstance::DisplayInstance(const Connection& connection)
    : compositor_(compositorIdentity(connection.fd())), lock_(lockFilePath()) {
    leftLocked_ = first() && lock_.previousRecord() == kLocked + compositor_ + "\n";
    // Whatever the last one left, this one holds nothing yet.
    if (first() && !leftLocked_) lock_.record("");
}

bool DisplayInstance::otherHoldsLock() const {
    const std::string& record = lock_.previousRecord();
    return !first() && (record == kLocked + compositor_ + "\n" || record == kHolding + compositor_ + "\n");
}

bool DisplayInstance::otherHoldsSessionLock() const {
    return !first() && lock_.previousRecord() == kLocked + compositor_ + "\n";
}

void DisplayInstance::follow(const Connection& connection) {
    std::string compositor = compositorIdentity(connection.fd());
    if (compositor == compositor_) return;
    compositor_ = compositor;
    sessionLockHeld(false);
}

void DisplayInstance::sessionLockHeld(bool held) {
    sessionLockHeld_ = held;
    lock_.record(held ? kLocked + compositor_ + "\n" : lockWanted_ ? kHolding + compositor_ + "\n" : "");
}

void DisplayInstance::lockWanted(bool wanted) {
    lockWanted_ = wanted;
    if (!sessionLockHeld_) lock_.record(wanted ? kHolding + compositor_ + "\n" : "");
}

}  // namespace kestavo::wayland
