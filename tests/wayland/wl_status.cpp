// The panel's status line as the first output shows it, watched from one
// process: "wl_status X Y W H MS" copies that region of the output (in
// its logical pixels) frame after frame through the compositor's screen
// copy, prints "watching" after the first copy and then each look it
// took (red, yellow or none) with the milliseconds it lasted, and ends
// with 0 once yellow follows red, with 1 after MS milliseconds without.
// A wrong password's red message flashes for 100 ms at a time, which a
// poll that starts grim for each look may miss on a busy machine.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/wayland/ignored_event.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

using kestavo::wayland::ignored;
using Clock = std::chrono::steady_clock;

struct Globals {
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;
    zwlr_screencopy_manager_v1* copies = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* g = static_cast<Globals*>(data);
    std::string_view id = interface;
    if (id == wl_shm_interface.name) {
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (id == wl_output_interface.name && g->output == nullptr) {
        g->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (id == zwlr_screencopy_manager_v1_interface.name) {
        g->copies = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}

const wl_registry_listener kRegistryListener = {.global = onGlobal, .global_remove = ignored};

// One shared-memory buffer, made again only when a frame asks for another.
struct Copy {
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t size = 0;
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    enum class State { Waiting, Ready, Failed } state = State::Waiting;

    ~Copy() { release(); }
    void release() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (pixels != nullptr) munmap(pixels, size);
        buffer = nullptr;
        pixels = nullptr;
    }
    bool make(std::uint32_t f, std::uint32_t w, std::uint32_t h, std::uint32_t s) {
        if (buffer != nullptr && f == format && w == width && h == height && s == stride) return true;
        release();
        format = f;
        width = w;
        height = h;
        stride = s;
        size = static_cast<std::size_t>(s) * h;
        int fd = memfd_create("wl-status", MFD_CLOEXEC);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
            void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (mapped != MAP_FAILED) pixels = mapped;
        }
        if (pixels != nullptr) {
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
            buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                                               static_cast<std::int32_t>(s), f);
            wl_shm_pool_destroy(pool);
        }
        close(fd);
        return buffer != nullptr;
    }
};

void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
    auto* copy = static_cast<Copy*>(data);
    if (!copy->make(format, width, height, stride)) {
        copy->state = Copy::State::Failed;
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
}
void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<Copy*>(data)->state = Copy::State::Ready;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->state = Copy::State::Failed; }

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    .buffer = onBuffer,
    .flags = ignored,
    .ready = onReady,
    .failed = onFailed,
};

// Red or yellow where more than 20 pixels are exactly that colour.
const char* lookOf(const Copy& copy) {
    // The formats a compositor offers here: the colour's bytes in either order.
    bool bgr = copy.format == WL_SHM_FORMAT_XBGR8888 || copy.format == WL_SHM_FORMAT_ABGR8888;
    std::uint32_t red = bgr ? 0x0000FF : 0xFF0000;
    std::uint32_t yellow = bgr ? 0x00FFFF : 0xFFFF00;
    int reds = 0;
    int yellows = 0;
    for (std::uint32_t y = 0; y < copy.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(copy.pixels) + y * copy.stride);
        for (std::uint32_t x = 0; x < copy.width; ++x) {
            std::uint32_t pixel = row[x] & 0xFFFFFF;
            reds += pixel == red ? 1 : 0;
            yellows += pixel == yellow ? 1 : 0;
        }
    }
    if (reds > 20) return "red";
    if (yellows > 20) return "yellow";
    return "none";
}

long long millisecondsSince(Clock::time_point since) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

int watch(wl_display* display, const Globals& g, int x, int y, int width, int height, int timeoutMs) {
    Copy copy;
    copy.shm = g.shm;
    auto start = Clock::now();
    auto end = start + std::chrono::milliseconds(timeoutMs);
    std::string look;
    auto since = start;
    bool seenRed = false;
    while (Clock::now() < end) {
        copy.state = Copy::State::Waiting;
        zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(g.copies, 0, g.output, x, y,
                                                                                            width, height);
        zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &copy);
        while (copy.state == Copy::State::Waiting) {
            if (wl_display_dispatch(display) < 0) return 2;
        }
        zwlr_screencopy_frame_v1_destroy(frame);
        if (copy.state == Copy::State::Failed) {
            std::fputs("wl_status: the compositor could not copy the region\n", stderr);
            return 2;
        }
        std::string now = lookOf(copy);
        if (look.empty()) {
            std::puts("watching");
            std::fflush(stdout);
        }
        if (now != look) {
            if (!look.empty()) std::printf("%s %lld\n", look.c_str(), millisecondsSince(since));
            look = now;
            since = Clock::now();
            seenRed = seenRed || look == "red";
            if (seenRed && look == "yellow") {
                std::puts("yellow");
                return 0;
            }
        }
    }
    std::fputs("wl_status: no yellow after red\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: wl_status X Y W H MS\n", stderr);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wl_status: cannot connect to the compositor\n", stderr);
        return 2;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(display);
    if (g.shm == nullptr || g.output == nullptr || g.copies == nullptr) {
        std::fputs("wl_status: the compositor offers no screen copy\n", stderr);
        return 2;
    }
    int status = watch(display, g, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoi(argv[5]));
    wl_display_disconnect(display);
    return status;
}
