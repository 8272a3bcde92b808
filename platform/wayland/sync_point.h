#pragma once

#include <wayland-client.h>

#include <functional>

namespace kestavo::wayland {

// Runs `done` once the compositor has handled every request sent before
// it (wl_display.sync). Destroying it first cancels the call.
class SyncPoint {
public:
    SyncPoint(wl_display* display, std::function<void()> done);
    ~SyncPoint();
    SyncPoint(const SyncPoint&) = delete;
    SyncPoint& operator=(const SyncPoint&) = delete;

    void reached();

private:
    wl_callback* callback_;
    std::function<void()> done_;
};

}  // namespace kestavo::wayland
