#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/report/report.h"

namespace kestavo::posix {
namespace {

constexpr std::size_t kMostRecord = 256;

}  // namespace

InstanceLock::InstanceLock(const std::string& path)
    : path_(path), fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    taken_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
    // Not taken, it is the holder's record as it stands.
    char text[kMostRecord];
    ssize_t length = pread(fd_, text, sizeof text, 0);
    if (length > 0) previous_.assign(text, static_cast<std::size_t>(length));
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

// Written in place, so that a process killed meanwhile leaves either
// record whole or one cut short, which reads as no record. A record that
// cannot be written leaves the next holder unaware of what this one left:
// said once, since the lock itself goes on.
void InstanceLock::record(const std::string& text) {
    if (!taken_) return;
    bool written = ftruncate(fd_, 0) == 0 &&
                   (text.empty() || pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    if (written || recordFailed_) return;
    recordFailed_ = true;
    report::warningf("cannot write the lock's record to %s: %s", path_.c_str(), std::strerror(errno));
}

}  // namespace kestavo::posix
