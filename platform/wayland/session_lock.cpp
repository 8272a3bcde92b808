#include "platform/wayland/session_lock.h"

#include <algorithm>

#include "ext-session-lock-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

SessionLock& of(void* data) { return *static_cast<SessionLock*>(data); }

void onLocked(void* data, ext_session_lock_v1*) { of(data).locked(); }
void onFinished(void* data, ext_session_lock_v1*) { of(data).finished(); }

const ext_session_lock_v1_listener kListener = {
    .locked = onLocked,
    .finished = onFinished,
};

}  // namespace

SessionLock::SessionLock(Connection& connection, forms::Color background)
    : connection_(connection),
      background_(background),
      lock_(ext_session_lock_manager_v1_lock(connection.sessionLocks())) {
    ext_session_lock_v1_add_listener(lock_, &kListener, this);
    // The surfaces go with the request: the form's part is painted while
    // the compositor locks, and shows as soon as it sizes them.
    followOutputs();
}

// A lock still held when the program ends, or its connection is lost, is
// left as it is: the session stays locked, as the compositor keeps it for
// a client that is gone. Only our record of it goes, and no request.
SessionLock::~SessionLock() {
    surfaces_.clear();
    if (lock_ == nullptr) return;
    if (state_ == State::Locked) {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_));
    } else {
        ext_session_lock_v1_destroy(lock_);
    }
}

void SessionLock::locked() {
    if (state_ != State::Asked) return;
    state_ = State::Locked;
    if (unlocking_) {
        unlockNow();
    } else {
        followOutputs();
    }
    if (onStateChanged) onStateChanged();
}

void SessionLock::finished() {
    bool wasLocked = state_ == State::Locked;
    state_ = wasLocked ? State::Ended : State::Refused;
    dropSurfaces();
    if (lock_ != nullptr) {
        // A lock that was granted still ends by unlocking, refused or not.
        if (wasLocked) {
            ext_session_lock_v1_unlock_and_destroy(lock_);
        } else {
            ext_session_lock_v1_destroy(lock_);
        }
        lock_ = nullptr;
    }
    if (onStateChanged) onStateChanged();
}

void SessionLock::unlock() {
    unlocking_ = true;
    if (state_ != State::Locked) return;
    unlockNow();
    if (onStateChanged) onStateChanged();
}

void SessionLock::keep() {
    if (state_ == State::Asked) unlocking_ = false;
}

void SessionLock::unlockNow() {
    dropSurfaces();
    ext_session_lock_v1_unlock_and_destroy(lock_);
    lock_ = nullptr;
    state_ = State::Unlocked;
}

// Destroying a lock the compositor has granted is an error even before
// its answer is read, so the answer is awaited.
void SessionLock::settle() {
    while (state_ == State::Asked) connection_.roundtrip();
    if (unlocking_) connection_.roundtrip();
}

void SessionLock::dropSurfaces() {
    if (onSurfaceGoing) {
        for (const auto& surface : surfaces_) onSurfaceGoing(surface.get());
    }
    surfaces_.clear();
}

LockSurface* SessionLock::firstSurface() const {
    const Output* first = connection_.firstOutput();
    if (first == nullptr) return nullptr;
    for (const auto& surface : surfaces_) {
        if (surface->outputName() == first->name()) return surface->shown() ? surface.get() : nullptr;
    }
    return nullptr;
}

void SessionLock::followOutputs() {
    bool live = state_ == State::Asked || state_ == State::Locked;
    if (!live || unlocking_) return;
    std::vector<const Output*> outputs = connection_.outputs();
    std::erase_if(surfaces_, [&](const auto& surface) {
        bool gone = std::none_of(outputs.begin(), outputs.end(),
                                 [&](const Output* o) { return o->name() == surface->outputName(); });
        if (gone && onSurfaceGoing) onSurfaceGoing(surface.get());
        return gone;
    });
    for (const Output* output : outputs) {
        auto covering = std::find_if(surfaces_.begin(), surfaces_.end(),
                                     [&](const auto& surface) { return surface->outputName() == output->name(); });
        if (covering != surfaces_.end()) {
            (*covering)->followOutput(output);
        } else {
            surfaces_.push_back(std::make_unique<LockSurface>(connection_, lock_, *output, background_));
        }
    }
}

}  // namespace kestavo::wayland
