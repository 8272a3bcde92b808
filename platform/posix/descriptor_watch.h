#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace kestavo::posix {

// Descriptors that the event loop waits on beside the display's and the
// signals', each with what to do once it is readable or hung up: the
// answer of a check running in another process wakes the loop at once,
// with no timer while idle. Both Linux loops poll through it.
class DescriptorWatch {
public:
    void watch(int fd, std::function<void()> ready);
    void forget(int fd);

    // Appends an entry per descriptor to a loop's poll set.
    void addTo(std::vector<pollfd>& fds) const;
    // After the poll: runs what waits on each descriptor that is ready,
    // from the entry `first` of the set on.
    void serve(const std::vector<pollfd>& fds, std::size_t first);

private:
    struct Watched {
        int fd;
        std::function<void()> ready;
    };
    std::vector<Watched> watched_;
};

}  // namespace kestavo::posix
