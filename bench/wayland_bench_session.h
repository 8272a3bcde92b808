#pragma once

// What the Wayland benchmark runs in: a private headless sway (the host's
// 1.7, or 1.10 from the Debian 13 root under bubblewrap) with two outputs,
// a window and a virtual pointer of the bench's own, and grim's view of
// the outputs.
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_support.h"
#include "platform/wayland/ignored_event.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kestavo::bench {

// These sizes go into sway's config, the pointer's coordinate range and the sampling points, so
// the layout is 2560x1024 for all of them.
constexpr int kOutputW = 1280;
constexpr int kOutputH = 1024;
constexpr int kOutputs = 2;  // side by side
// Together with the output size these imply a panel of about 284x152 pixels: 1280 - 2 * 498 and
// 1024 - 2 * 436. A panel of another size needs new values.
constexpr int kPanelX = 498;  // centred on the first, halves to even
constexpr int kPanelY = 436;
// As root, the compositor runs as a uid that no account has: sway looks
// up no user.
constexpr uid_t kCompositorUid = 64990;

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline int runToEnd(const std::vector<std::string>& args) {
    int status = reap(spawn(args, true));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One pixel of the layout as grim sees it, as 0xRRGGBB.
inline std::uint32_t pixel(int x, int y) {
    // Each call starts a shell and grim, so a loop that polls this samples no faster than those
    // processes run.
    std::string command = "grim -g '" + std::to_string(x) + "," + std::to_string(y) + " 1x1' -t ppm - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run grim");
    std::vector<unsigned char> data(256);
    std::size_t n = std::fread(data.data(), 1, data.size(), pipe);
    pclose(pipe);
    if (n < 3) throw std::runtime_error("grim gave no picture");
    // The picture is a short text header followed by one pixel's three bytes, so the last three
    // bytes read are red, green and blue and the header needs no parsing. Bytes 20 50 A0 give
    // 0x2050A0.
    return (std::uint32_t{data[n - 3]} << 16) | (std::uint32_t{data[n - 2]} << 8) | data[n - 1];
}

// Every output shows `colour` near its top-left corner.
inline bool everyOutputShows(std::uint32_t colour) {
    // Samples (10, 10) and (1290, 10), one after the other and not in the same frame; the first
    // mismatch ends the search.
    for (int i = 0; i < kOutputs; ++i) {
        if (pixel(i * kOutputW + 10, 10) != colour) return false;
    }
    return true;
}

// A private headless sway with two outputs; `root` is the Debian 13 root
// to run it from, or empty for the host's.
class Compositor {
public:
    explicit Compositor(const std::string& root) : root_(root) {
        char dirTemplate[] = "/tmp/kestavo-wl-bench.XXXXXX";
        if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = dirTemplate;
        removeWithBench(dir_);
        chmod(dir_.c_str(), 0755);
        runtime_ = dir_ + "/runtime";
        mkdir(runtime_.c_str(), 0700);
        std::string config = dir_ + "/sway.config";
        std::ofstream(config) << "output HEADLESS-1 resolution " << kOutputW << "x" << kOutputH << " position 0 0\n"
                              << "output HEADLESS-2 resolution " << kOutputW << "x" << kOutputH << " position "
                              << kOutputW << " 0\n"
                              << "default_border none\nfocus_follows_mouse no\nxwayland disable\n";
        chmod(config.c_str(), 0644);
        std::vector<std::string> args = inRoot({"--bind", dir_, dir_});
        if (getuid() == 0) {
            if (chown(runtime_.c_str(), kCompositorUid, kCompositorUid) != 0) throw std::runtime_error("chown");
            std::string id = std::to_string(kCompositorUid);
            // The change of user clears the parent-death signal: it is set again.
            args.insert(args.end(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--pdeathsig", "KILL"});
        }
        for (const char* a : {"env", "-i", "PATH=/usr/bin:/bin"}) args.emplace_back(a);
        args.push_back("HOME=" + dir_);
        args.push_back("XDG_RUNTIME_DIR=" + runtime_);
        for (const char* a : {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c"}) {
            args.emplace_back(a);
        }
        args.push_back(config);
        pid_ = spawn(args, true);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        for (int i = 0; i < 2000 && socket_.empty(); ++i) {
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                std::string name = entry.path().filename();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket_ = name;
                if (name.rfind("sway-ipc.", 0) == 0) setenv("SWAYSOCK", entry.path().c_str(), 1);
            }
            if (socket_.empty()) sleepMs(10);
        }
        if (socket_.empty()) throw std::runtime_error("sway did not start");
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        // The second output, beside the first.
        for (int i = 0; i < 500 && runToEnd({"swaymsg", "create_output"}) != 0; ++i) sleepMs(10);
    }
    ~Compositor() {
        stop(pid_);
        std::filesystem::remove_all(dir_);
        removedByBench(dir_);
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // A command from the compositor's root, if it has one, with `binds`
    // before it: under bubblewrap, the root read-only, fresh /dev, /proc
    // and /tmp, everything in it ended with bwrap, and bwrap with the
    // bench. The command is the child of the sandbox's first process.
    std::vector<std::string> inRoot(std::vector<std::string> binds) const {
        if (root_.empty()) return {};
        std::vector<std::string> args = {"bwrap", "--die-with-parent", "--unshare-pid", "--ro-bind", root_, "/",
                                         "--dev", "/dev", "--proc", "/proc", "--perms", "1777", "--tmpfs",
                                         "/dev/shm", "--perms", "1777", "--tmpfs", "/tmp"};
        args.insert(args.end(), binds.begin(), binds.end());
        return args;
    }
    const std::string& runtime() const { return runtime_; }

private:
    std::string root_;
    std::string dir_;
    std::string runtime_;
    std::string socket_;
    // stop ignores this value, as it does any pid that is not positive.
    pid_t pid_ = -1;
};

// The bench's own client: a window on the first output, and a pointer.
class Client {
    // First, so that the listeners below can name them.
    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    // Receives the seat's enter and leave events, while pointer_ below is the virtual device that
    // causes them.
    wl_pointer* wlPointer_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    int width_ = kOutputW;
    int height_ = kOutputH;
    bool mapped_ = false;
    bool pointerInside_ = false;
    // Event timestamps are a plain counter, raised before each event, so they increase without
    // reading a clock.
    std::uint32_t time_ = 0;

public:
    static constexpr std::uint32_t kColour = 0x2050A0;

    Client() {
        for (int i = 0; i < 500 && display_ == nullptr; ++i) {
            display_ = wl_display_connect(nullptr);
            if (display_ == nullptr) sleepMs(10);
        }
        if (display_ == nullptr) throw std::runtime_error("cannot connect to sway");
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistry, this);
        // The registry announces its globals before it answers the roundtrip, so after this call
        // the bindings made in global are complete and can be checked.
        wl_display_roundtrip(display_);
        if (wmBase_ == nullptr || pointers_ == nullptr || seat_ == nullptr) throw std::runtime_error("sway lacks a global");
        xdg_wm_base_add_listener(wmBase_, &kWmBase, nullptr);
        // The headless seat has no pointer of its own. Creating this device gives it the pointer
        // capability, which makes kSeat fetch wlPointer_.
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers_, seat_);
        surface_ = wl_compositor_create_surface(compositor_);
        xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
        xdg_toplevel_add_listener(xdg_surface_get_toplevel(xdgSurface_), &kToplevel, this);
        // xdg-shell wants a first commit without a buffer; sway answers it with a configure event,
        // and configure then attaches the picture and ends the loop below.
        wl_surface_commit(surface_);
        while (!mapped_) dispatch(1000);
    }

    // Puts the pointer at (x, y) of the layout, and waits until the
    // compositor has taken it.
    void movePointer(int x, int y) {
        // The position is sent as a fraction of the given extent. With the whole layout as extent,
        // x and y are layout pixels: x = 1290 of 2560 is 10 pixels into the second output.
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, ++time_, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), kOutputs * kOutputW, kOutputH);
        zwlr_virtual_pointer_v1_frame(pointer_);
        wl_display_roundtrip(display_);
    }
    void click(int x, int y) {
        movePointer(x, y);
        // Press and release each get their own frame, so they arrive as two separate events. The
        // pointer stays at the clicked place afterwards.
        for (std::uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            zwlr_virtual_pointer_v1_button(pointer_, ++time_, 0x110, state);  // BTN_LEFT
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        wl_display_roundtrip(display_);
    }
    bool pointerInside() const { return pointerInside_; }
    // Handles events for up to `ms`; returns early once one came.
    void dispatch(int ms) {
        // Requests still buffered here must go out before the wait, or sway could not react to
        // them. The event that ends the wait may be an unrelated one, so callers check their own
        // condition again.
        wl_display_flush(display_);
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&fd, 1, ms) > 0) {
            wl_display_dispatch(display_);
        } else {
            // wl_display_dispatch would block here with nothing to read; this call only runs
            // handlers for events already queued.
            wl_display_dispatch_pending(display_);
        }
    }

private:
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* c = static_cast<Client*>(data);
        std::string_view id = interface;
        if (id == wl_compositor_interface.name) {
            c->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        } else if (id == wl_shm_interface.name) {
            c->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (id == wl_seat_interface.name && c->seat_ == nullptr) {
            c->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
            wl_seat_add_listener(c->seat_, &kSeat, c);
        } else if (id == xdg_wm_base_interface.name) {
            c->wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        } else if (id == zwlr_virtual_pointer_manager_v1_interface.name) {
            c->pointers_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        }
    }
    static constexpr wl_registry_listener kRegistry = {.global = global, .global_remove = wayland::ignored};
    static void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static constexpr xdg_wm_base_listener kWmBase = {.ping = ping};
    static void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
        auto* c = static_cast<Client*>(data);
        if (w > 0) c->width_ = w;
        if (h > 0) c->height_ = h;
    }
    static constexpr xdg_toplevel_listener kToplevel = {
        .configure = toplevelConfigure,
        .close = wayland::ignored,
        .configure_bounds = wayland::ignored,
        .wm_capabilities = wayland::ignored,
    };
    static void configure(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* c = static_cast<Client*>(data);
        xdg_surface_ack_configure(surface, serial);
        int stride = c->width_ * 4;
        std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(c->height_);
        int fd = memfd_create("bench", MFD_CLOEXEC);
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate");
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, 0xFF000000u | kColour);
        munmap(pixels, size);
        wl_shm_pool* pool = wl_shm_create_pool(c->shm_, fd, static_cast<std::int32_t>(size));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, c->width_, c->height_, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_surface_attach(c->surface_, buffer, 0, 0);
        wl_surface_damage_buffer(c->surface_, 0, 0, c->width_, c->height_);
        wl_surface_commit(c->surface_);
        c->mapped_ = true;
    }
    static constexpr xdg_surface_listener kXdgSurface = {.configure = configure};
    static void pointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
        static_cast<Client*>(data)->pointerInside_ = true;
    }
    static void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<Client*>(data)->pointerInside_ = false;
    }
    static constexpr wl_pointer_listener kPointer = {
        .enter = pointerEnter,
        .leave = pointerLeave,
        .motion = wayland::ignored,
        .button = wayland::ignored,
        .axis = wayland::ignored,
        .frame = wayland::ignored,
        .axis_source = wayland::ignored,
        .axis_stop = wayland::ignored,
        .axis_discrete = wayland::ignored,
        .axis_value120 = wayland::ignored,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
        .axis_relative_direction = wayland::ignored,
#endif
    };
    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        auto* c = static_cast<Client*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && c->wlPointer_ == nullptr) {
            c->wlPointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(c->wlPointer_, &kPointer, c);
        }
    }
    static constexpr wl_seat_listener kSeat = {.capabilities = capabilities, .name = wayland::ignored};
};

}  // namespace kestavo::bench
