// Figures of the real kestavo binary under a private headless sway,
// medians over several runs: start to panel on screen, Enter to input
// withheld from other clients, wake-ups and CPU while locked and idle, and
// peak RSS. Usage: wayland_bench KESTAVO [RUNS]
//
// A window of the bench's own lies under the panel: the compositor takes
// the pointer from it the moment the lock's inhibitor holds. Screen
// contents come from grim, which sees a frame at the output's refresh
// (60 Hz headless), so "on screen" figures carry up to 17 ms of it.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_support.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using namespace kestavo::bench;
constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
constexpr int kPanelX = 498;  // centred, halves to even
constexpr int kPanelY = 436;

int runToEnd(const std::vector<std::string>& args) {
    int status = 0;
    waitpid(spawn(args, true), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One pixel of the output as grim sees it, as 0xRRGGBB.
std::uint32_t pixel(int x, int y) {
    std::string command = "grim -g '" + std::to_string(x) + "," + std::to_string(y) + " 1x1' -t ppm - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run grim");
    std::vector<unsigned char> data(256);
    std::size_t n = std::fread(data.data(), 1, data.size(), pipe);
    pclose(pipe);
    if (n < 3) throw std::runtime_error("grim gave no picture");
    return (std::uint32_t{data[n - 3]} << 16) | (std::uint32_t{data[n - 2]} << 8) | data[n - 1];
}

// A private headless sway; as root it runs as an unprivileged user.
class Compositor {
public:
    Compositor() {
        char dirTemplate[] = "/tmp/kestavo-wl-bench.XXXXXX";
        if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = dirTemplate;
        chmod(dir_.c_str(), 0755);
        std::string runtime = dir_ + "/runtime";
        mkdir(runtime.c_str(), 0700);
        std::string config = dir_ + "/sway.config";
        std::ofstream(config) << "output HEADLESS-1 resolution " << kScreenW << "x" << kScreenH
                              << "\ndefault_border none\nfocus_follows_mouse no\nxwayland disable\n";
        chmod(config.c_str(), 0644);
        std::vector<std::string> args;
        if (getuid() == 0) {
            const char* user = "kestavo-sway";
            if (getpwnam(user) == nullptr) {
                runToEnd({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", user});
            }
            passwd* pw = getpwnam(user);
            if (pw == nullptr) throw std::runtime_error("cannot make the user for sway");
            if (chown(runtime.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown");
            args = {"setpriv", "--reuid=" + std::to_string(pw->pw_uid), "--regid=" + std::to_string(pw->pw_gid),
                    "--init-groups"};
        }
        for (const char* a : {"env", "-i"}) args.emplace_back(a);
        args.push_back(std::string("PATH=") + std::getenv("PATH"));
        args.push_back("HOME=" + dir_);
        args.push_back("XDG_RUNTIME_DIR=" + runtime);
        for (const char* a : {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c"}) {
            args.emplace_back(a);
        }
        args.push_back(config);
        pid_ = spawn(args, true);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        for (int i = 0; i < 1000; ++i) {
            for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
                std::string name = entry.path().filename();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket_ = name;
            }
            if (!socket_.empty()) break;
            sleepMs(10);
        }
        if (socket_.empty()) throw std::runtime_error("sway did not start");
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    }
    ~Compositor() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
    std::string socket_;
    pid_t pid_;
};

// The bench's own client: a window over the whole output and a pointer.
class Client {
    // First, so that the listeners below can name them.
    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* wlPointer_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    int width_ = kScreenW;
    int height_ = kScreenH;
    bool mapped_ = false;
    bool pointerInside_ = false;
    std::uint32_t time_ = 0;

public:
    Client() {
        for (int i = 0; i < 500 && display_ == nullptr; ++i) {
            display_ = wl_display_connect(nullptr);
            if (display_ == nullptr) sleepMs(10);
        }
        if (display_ == nullptr) throw std::runtime_error("cannot connect to sway");
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistry, this);
        wl_display_roundtrip(display_);
        if (wmBase_ == nullptr || pointers_ == nullptr || seat_ == nullptr) throw std::runtime_error("sway lacks a global");
        xdg_wm_base_add_listener(wmBase_, &kWmBase, nullptr);
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers_, seat_);
        surface_ = wl_compositor_create_surface(compositor_);
        xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
        xdg_toplevel_add_listener(xdg_surface_get_toplevel(xdgSurface_), &kToplevel, this);
        wl_surface_commit(surface_);
        while (!mapped_) dispatch(1000);
    }

    // Puts the pointer at (x, y) of the output, and waits until the
    // compositor has taken it.
    void movePointer(int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, ++time_, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), kScreenW, kScreenH);
        zwlr_virtual_pointer_v1_frame(pointer_);
        wl_display_roundtrip(display_);
    }
    bool pointerInside() const { return pointerInside_; }
    // Handles events for up to `ms`; returns early once one came.
    void dispatch(int ms) {
        wl_display_flush(display_);
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&fd, 1, ms) > 0) wl_display_dispatch(display_);
        else wl_display_dispatch_pending(display_);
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
    static constexpr wl_registry_listener kRegistry = {global, [](void*, wl_registry*, std::uint32_t) {}};
    static constexpr xdg_wm_base_listener kWmBase = {
        [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    static constexpr xdg_toplevel_listener kToplevel = {
        [](void* data, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
            auto* c = static_cast<Client*>(data);
            if (w > 0) c->width_ = w;
            if (h > 0) c->height_ = h;
        },
        [](void*, xdg_toplevel*) {}, nullptr, nullptr};
    static void configure(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* c = static_cast<Client*>(data);
        xdg_surface_ack_configure(surface, serial);
        int stride = c->width_ * 4;
        std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(c->height_);
        int fd = memfd_create("bench", MFD_CLOEXEC);
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate");
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, 0xFF2050A0u);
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
    static constexpr xdg_surface_listener kXdgSurface = {configure};
    static constexpr wl_pointer_listener kPointer = {
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
            static_cast<Client*>(data)->pointerInside_ = true;
        },
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { static_cast<Client*>(data)->pointerInside_ = false; },
        [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        [](void*, wl_pointer*) {},
        [](void*, wl_pointer*, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        nullptr};
    static constexpr wl_seat_listener kSeat = {
        [](void* data, wl_seat* seat, std::uint32_t caps) {
            auto* c = static_cast<Client*>(data);
            if ((caps & WL_SEAT_CAPABILITY_POINTER) && c->wlPointer_ == nullptr) {
                c->wlPointer_ = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(c->wlPointer_, &kPointer, c);
            }
        },
        [](void*, wl_seat*, const char*) {}};

};

struct Figures {
    std::vector<double> shownMs, withheldMs, coveredMs, cpuPercent, wakeupsPerS, rssKb, wtypeMs;
};


template <class Condition>
double waitFor(Clock::time_point start, Condition done, const char* what) {
    while (!done()) {
        if (msSince(start) > 10'000) throw std::runtime_error(std::string("timed out waiting for ") + what);
    }
    return msSince(start);
}

void measure(const std::string& binary, Client& client, Figures& figures) {
    client.movePointer(20, 20);
    client.dispatch(50);
    std::uint32_t window = pixel(kPanelX + 140, kPanelY + 100);
    auto start = Clock::now();
    pid_t pid = spawn({binary, "--backend", "wayland"}, true);
    figures.shownMs.push_back(waitFor(start, [&] { return pixel(kPanelX + 140, kPanelY + 100) != window; }, "the panel"));
    sleepMs(300);
    runToEnd({"wtype", "secret"});
    client.dispatch(50);
    if (!client.pointerInside()) throw std::runtime_error("the pointer is not over the bench's window");
    start = Clock::now();
    pid_t enter = spawn({"wtype", "-k", "Return"}, true);
    figures.withheldMs.push_back(waitFor(start, [&] {
        client.dispatch(1);
        return !client.pointerInside();
    }, "the inhibitor"));
    figures.coveredMs.push_back(waitFor(start, [&] { return pixel(0, 0) == 0x7C7D7E; }, "the cover"));
    waitpid(enter, nullptr, 0);
    sleepMs(500);
    SchedStat before = schedStatOf(pid);
    auto idle = Clock::now();
    sleepMs(10'000);
    SchedStat after = schedStatOf(pid);
    double seconds = msSince(idle) / 1000;
    figures.cpuPercent.push_back((after.cpuSeconds - before.cpuSeconds) / seconds * 100);
    figures.wakeupsPerS.push_back((after.runs - before.runs) / seconds);
    runToEnd({"wtype", "secret"});
    runToEnd({"wtype", "-k", "Return"});
    waitFor(Clock::now(), [&] { return pixel(0, 0) != 0x7C7D7E; }, "the unlock");
    figures.rssKb.push_back(statusKb(pid, "VmHWM:"));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // What wtype alone takes to start and send one key.
    start = Clock::now();
    runToEnd({"wtype", "-k", "Shift_L"});
    figures.wtypeMs.push_back(msSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: wayland_bench KESTAVO [RUNS]\n", stderr);
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        Compositor compositor;
        Client client;
        // A keyboard that stays plugged in, as on a real desk.
        pid_t keyboard = spawn({"wtype", "-s", "3600000"}, true);
        sleepMs(200);
        Figures figures;
        for (int i = 0; i < runs; ++i) {
            measure(argv[1], client, figures);
            std::fprintf(stderr, "run %d of %d done\n", i + 1, runs);
        }
        kill(keyboard, SIGKILL);
        waitpid(keyboard, nullptr, 0);
        std::printf("kestavo under headless sway, %dx%d, medians of %d runs\n", kScreenW, kScreenH, runs);
        std::printf("  start to panel on screen       %8.1f ms   (seen at the next 60 Hz frame)\n",
                    median(figures.shownMs));
        std::printf("  Enter to input withheld        %8.1f ms   (of which wtype itself %.1f ms)\n",
                    median(figures.withheldMs), median(figures.wtypeMs));
        std::printf("  Enter to output covered        %8.1f ms   (seen at the next 60 Hz frame)\n",
                    median(figures.coveredMs));
        std::printf("  wake-ups, 10 s locked and idle %8.2f /s\n", median(figures.wakeupsPerS));
        std::printf("  CPU, 10 s locked and idle      %8.3f %%    of one core\n", median(figures.cpuPercent));
        std::printf("  peak RSS                       %8.1f MB\n", median(figures.rssKb) / 1024);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wayland_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
