#pragma once

#include <string>

namespace kestavo::posix {

// One program at a time per place: a file held with flock(2) for the
// process's life, which the kernel lets go when the process ends, however
// it ends. The file also carries a short record of the holder's state, so
// that the next holder can tell what the last one left behind.
class InstanceLock {
public:
    // Opens or makes the file (mode 0600, never through a symbolic link)
    // and tries to take it without waiting. Throws if it cannot be opened.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds it.
    bool taken() const { return taken_; }
    // The record the file held when it was taken; not taken, the record
    // of the process that holds it.
    const std::string& previousRecord() const { return previous_; }
    // Replaces the record.
    void record(const std::string& text);

private:
    std::string path_;
    int fd_ = -1;
    bool taken_ = false;
    bool recordFailed_ = false;
    std::string previous_;
};

}  // namespace kestavo::posix
