#include "platform/posix/descriptor_watch.h"

#include <algorithm>

namespace kestavo::posix {

void DescriptorWatch::watch(int fd, std::function<void()> ready) {
    forget(fd);
    watched_.push_back({fd, std::move(ready)});
}

void DescriptorWatch::forget(int fd) {
    std::erase_if(watched_, [fd](const Watched& w) { return w.fd == fd; });
}

void DescriptorWatch::addTo(std::vector<pollfd>& fds) const {
    for (const Watched& w : watched_) fds.push_back({w.fd, POLLIN, 0});
}

// What runs may watch or forget descriptors: each is looked up afresh.
void DescriptorWatch::serve(const std::vector<pollfd>& fds, std::size_t first) {
    for (std::size_t i = first; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto found = std::find_if(watched_.begin(), watched_.end(),
                                  [&](const Watched& w) { return w.fd == fds[i].fd; });
        if (found == watched_.end()) continue;
        std::function<void()> ready = found->ready;
        ready();
    }
}

}  // namespace kestavo::posix
