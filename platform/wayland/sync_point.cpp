#include "platform/wayland/sync_point.h"

#include <cstdint>

namespace kestavo::wayland {
namespace {

void onDone(void* data, wl_callback*, std::uint32_t) { static_cast<SyncPoint*>(data)->reached(); }

const wl_callback_listener kListener = {
    .done = onDone,
};

}  // namespace

SyncPoint::SyncPoint(wl_display* display, std::function<void()> done)
    : callback_(wl_display_sync(display)), done_(std::move(done)) {
    wl_callback_add_listener(callback_, &kListener, this);
}

SyncPoint::~SyncPoint() {
    if (callback_ != nullptr) wl_callback_destroy(callback_);
}

void SyncPoint::reached() {
    wl_callback_destroy(callback_);
    // Cleared so that the destructor, which may run inside the call below, does not destroy the
    // callback twice.
    callback_ = nullptr;
    // The function may destroy this object: it runs last.
    std::function<void()> done = std::move(done_);
    if (done) done();
}

}  // namespace kestavo::wayland
