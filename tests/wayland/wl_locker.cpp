// A session locker for the end-to-end tests, standing for another screen
// locker (swaylock) that the test can unlock. It locks the session
// (ext-session-lock-v1), covers every output in one colour, and says on
// stdout "locked", or "refused" if the compositor will not have it. It
// unlocks when stdin says "unlock", then says "unlocked"; at the end of
// stdin it leaves without unlocking, as a locker that dies.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ext-session-lock-v1-client-protocol.h"
#include "platform/wayland/ignored_event.h"
#include "tests/wayland/solid_buffer.h"

namespace {

constexpr std::uint32_t kColour = 0xFF8000C0;  // violet, like nothing of Kestavo's

// What the registry listener has bound. A pointer still null after the first round trip means that
// the compositor does not offer that global.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    ext_session_lock_manager_v1* locks = nullptr;
    std::vector<wl_output*> outputs;
};

// One output's surface and its current buffer. The surface listener holds the address of this
// struct, so it must not move while events can arrive.
struct Cover {
    wl_shm* shm = nullptr;
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    wl_buffer* buffer = nullptr;
};

void say(const char* line) {
    std::printf("%s\n", line);
    // Into a pipe stdout is buffered in full; without the flush a test waiting for the line would
    // not get it until the program ends.
    std::fflush(stdout);
}

void onConfigure(void* data, ext_session_lock_surface_v1* lockSurface, std::uint32_t serial, std::uint32_t w,
                 std::uint32_t h) {
    auto* cover = static_cast<Cover*>(data);
    ext_session_lock_surface_v1_ack_configure(lockSurface, serial);
    if (cover->buffer != nullptr) wl_buffer_destroy(cover->buffer);
    cover->buffer = kestavo::testing::solidBuffer(cover->shm, static_cast<int>(w), static_cast<int>(h), kColour);
    wl_surface_attach(cover->surface, cover->buffer, 0, 0);
    wl_surface_damage_buffer(cover->surface, 0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    wl_surface_commit(cover->surface);
}

const ext_session_lock_surface_v1_listener kSurfaceListener = {
    .configure = onConfigure,
};

enum class State { Asked, Locked, Refused };

void onLocked(void* data, ext_session_lock_v1*) { *static_cast<State*>(data) = State::Locked; }
void onFinished(void* data, ext_session_lock_v1*) { *static_cast<State*>(data) = State::Refused; }

const ext_session_lock_v1_listener kLockListener = {
    .locked = onLocked,
    .finished = onFinished,
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* g = static_cast<Globals*>(data);
    std::string_view id = interface;
    if (id == wl_compositor_interface.name) {
        g->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (id == wl_shm_interface.name) {
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (id == ext_session_lock_manager_v1_interface.name) {
        g->locks = static_cast<ext_session_lock_manager_v1*>(
            wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
    } else if (id == wl_output_interface.name) {
        g->outputs.push_back(static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
    }
}

const wl_registry_listener kRegistryListener = {
    .global = onGlobal,
    .global_remove = kestavo::wayland::ignored,
};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wl_locker: cannot connect to the compositor\n", stderr);
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    // The compositor announces its globals before it answers the round trip, so `g` is filled when
    // this returns.
    wl_display_roundtrip(display);
    if (g.locks == nullptr || g.compositor == nullptr || g.shm == nullptr) {
        std::fputs("wl_locker: the compositor offers no session lock\n", stderr);
        return 1;
    }
    State state = State::Asked;
    ext_session_lock_v1* lock = ext_session_lock_manager_v1_lock(g.locks);
    ext_session_lock_v1_add_listener(lock, &kLockListener, &state);
    // Sleeps until the lock is granted or denied. If the connection breaks, dispatch returns a
    // negative number, the state stays Asked and the program says "refused" as well.
    while (state == State::Asked && wl_display_dispatch(display) >= 0) {
    }
    if (state != State::Locked) {
        say("refused");
        return 0;
    }
    // Held by pointer, so that growing the vector does not move the covers whose addresses the
    // listeners have.
    std::vector<std::unique_ptr<Cover>> covers;
    for (wl_output* output : g.outputs) {
        auto cover = std::make_unique<Cover>();
        cover->shm = g.shm;
        cover->surface = wl_compositor_create_surface(g.compositor);
        // Nothing is drawn here: a lock surface may have no buffer before its first configure, so
        // the listener attaches it.
        cover->lockSurface = ext_session_lock_v1_get_lock_surface(lock, cover->surface, output);
        ext_session_lock_surface_v1_add_listener(cover->lockSurface, &kSurfaceListener, cover.get());
        covers.push_back(std::move(cover));
    }
    // Every cover has its buffer once two round trips are over.
    wl_display_roundtrip(display);
    // The first round trip brings the configure events, answered with a commit; the second returns
    // once the compositor has processed those commits.
    wl_display_roundtrip(display);
    say("locked");
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "unlock") continue;
        ext_session_lock_v1_unlock_and_destroy(lock);
        // Waits until the compositor has handled the unlock; leaving earlier could drop the
        // request and the session would stay locked.
        wl_display_roundtrip(display);
        say("unlocked");
        return 0;
    }
    return 0;
}
