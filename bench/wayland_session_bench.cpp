// Kestavo as the session's locker beside swaylock, under sway 1.10 from
// the Debian 13 root (headless, two outputs), taking turns run by run; each
// checks the same pam_matrix test password under libpam_wrapper, with the
// service of its own name (kestavo, swaylock). kestavo runs from the host,
// swaylock from the root under bubblewrap, whose own start is given apart.
// - locked: from the start of `kestavo --locked -f`, and of
//   `swaylock -f -c 7e7d7c`, to its return (both return once the
//   compositor says the session is locked);
// - memory a second after the lock: PSS and private dirty of the locker
//   with its PAM child;
// - unlock: from the Return that ends the password, typed on a virtual
//   keyboard of the bench's own, until the bench's window has the
//   keyboard again.
// Usage: wayland_session_bench RUNS KESTAVO
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <map>

#include "bench/session_pam.h"
#include "bench/wayland_bench_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

using namespace kestavo::bench;
using kestavo::wayland::ignored;

// A window of the bench's own that says when it has the keyboard, and a
// virtual keyboard that types on whatever has it.
class Keyboard {
public:
    Keyboard() {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) throw std::runtime_error("cannot connect to sway");
        wl_registry_add_listener(wl_display_get_registry(display_), &kRegistry, this);
        wl_display_roundtrip(display_);
        if (compositor_ == nullptr || wmBase_ == nullptr || seat_ == nullptr || keyboards_ == nullptr) {
            throw std::runtime_error("sway lacks a global");
        }
        xdg_wm_base_add_listener(wmBase_, &kWmBase, nullptr);
        wl_display_roundtrip(display_);
        surface_ = wl_compositor_create_surface(compositor_);
        xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
        xdg_surface_add_listener(xdg, &kXdgSurface, this);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
        xdg_toplevel_add_listener(toplevel, &kToplevel, this);
        wl_surface_commit(surface_);
        virtual_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards_, seat_);
        sendKeymap();
        waitForFocus(true);
    }

    // Types `text` (lower-case letters and digits), then waits until the
    // compositor has taken it.
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) press(kKeys.at(*c));
        wl_display_roundtrip(display_);
    }
    void press(std::uint32_t key) {
        for (std::uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED}) {
            zwp_virtual_keyboard_v1_key(virtual_, ++time_, key, state);
        }
        wl_display_flush(display_);
    }
    bool focused() const { return focused_; }
    void waitForFocus(bool wanted, int ms = 10000) {
        Clock::time_point start = Clock::now();
        while (focused_ != wanted) {
            if (msSince(start) > ms) throw std::runtime_error("the bench's window never had the keyboard as wanted");
            wl_display_flush(display_);
            pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                wl_display_dispatch(display_);
            } else {
                wl_display_dispatch_pending(display_);
            }
        }
    }

private:
    inline static const std::map<char, std::uint32_t> kKeys = {
        {'a', KEY_A}, {'b', KEY_B}, {'c', KEY_C}, {'d', KEY_D}, {'e', KEY_E}, {'f', KEY_F}, {'g', KEY_G},
        {'h', KEY_H}, {'i', KEY_I}, {'j', KEY_J}, {'k', KEY_K}, {'l', KEY_L}, {'m', KEY_M}, {'n', KEY_N},
        {'o', KEY_O}, {'p', KEY_P}, {'q', KEY_Q}, {'r', KEY_R}, {'s', KEY_S}, {'t', KEY_T}, {'u', KEY_U},
        {'v', KEY_V}, {'w', KEY_W}, {'x', KEY_X}, {'y', KEY_Y}, {'z', KEY_Z}, {'0', KEY_0}, {'1', KEY_1},
        {'2', KEY_2}, {'3', KEY_3}, {'4', KEY_4}, {'5', KEY_5}, {'6', KEY_6}, {'7', KEY_7}, {'8', KEY_8},
        {'9', KEY_9}};

    void sendKeymap() {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        char* text = keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
        if (text == nullptr) throw std::runtime_error("no keymap");
        std::size_t size = std::strlen(text) + 1;
        int fd = memfd_create("bench-keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) throw std::runtime_error("keymap file");
        zwp_virtual_keyboard_v1_keymap(virtual_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
        close(fd);
        std::free(text);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        wl_display_roundtrip(display_);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* k = static_cast<Keyboard*>(data);
        std::string_view id = interface;
        if (id == wl_compositor_interface.name) {
            k->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        } else if (id == wl_shm_interface.name) {
            k->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (id == wl_seat_interface.name && k->seat_ == nullptr) {
            k->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
            wl_seat_add_listener(k->seat_, &kSeat, k);
        } else if (id == xdg_wm_base_interface.name) {
            k->wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        } else if (id == zwp_virtual_keyboard_manager_v1_interface.name) {
            k->keyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    static constexpr wl_registry_listener kRegistry = {.global = global, .global_remove = ignored};
    static void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static constexpr xdg_wm_base_listener kWmBase = {.ping = ping};
    static constexpr xdg_toplevel_listener kToplevel = {
        .configure = ignored, .close = ignored, .configure_bounds = ignored, .wm_capabilities = ignored};
    // A small window in the bench's colour: the compositor gives it the keyboard.
    static void configure(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* k = static_cast<Keyboard*>(data);
        xdg_surface_ack_configure(surface, serial);
        if (k->mapped_) {
            wl_surface_commit(k->surface_);
            return;
        }
        constexpr int kSide = 64;
        constexpr std::size_t kSize = kSide * kSide * 4;
        int fd = memfd_create("bench-window", MFD_CLOEXEC);
        if (ftruncate(fd, kSize) != 0) throw std::runtime_error("ftruncate");
        wl_shm_pool* pool = wl_shm_create_pool(k->shm_, fd, static_cast<std::int32_t>(kSize));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kSide * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_surface_attach(k->surface_, buffer, 0, 0);
        wl_surface_commit(k->surface_);
        k->mapped_ = true;
    }
    static constexpr xdg_surface_listener kXdgSurface = {.configure = configure};
    static void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        auto* k = static_cast<Keyboard*>(data);
        if (surface == k->surface_) k->focused_ = true;
    }
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
        auto* k = static_cast<Keyboard*>(data);
        if (surface == k->surface_) k->focused_ = false;
    }
    static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
    static constexpr wl_keyboard_listener kKeyboard = {.keymap = keymap,
                                                       .enter = enter,
                                                       .leave = leave,
                                                       .key = ignored,
                                                       .modifiers = ignored,
                                                       .repeat_info = ignored};
    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        auto* k = static_cast<Keyboard*>(data);
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && k->keyboard_ == nullptr) {
            k->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(k->keyboard_, &kKeyboard, k);
        }
    }
    static constexpr wl_seat_listener kSeat = {.capabilities = capabilities, .name = ignored};

    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
    zwp_virtual_keyboard_v1* virtual_ = nullptr;
    wl_surface* surface_ = nullptr;
    bool mapped_ = false;
    bool focused_ = false;
    std::uint32_t time_ = 0;
};

void run(Keyboard& keyboard, const std::vector<std::string>& command, const std::string& name, SessionFigures& figures) {
    keyboard.waitForFocus(true);
    Clock::time_point begun = Clock::now();
    int status = reap(spawn(command, std::getenv("KESTAVO_BENCH_VERBOSE") == nullptr));
    double lockedMs = msSince(begun);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " did not lock");
    keyboard.waitForFocus(false, 2000);
    std::vector<pid_t> lock = adopted(name);
    if (lock.empty()) throw std::runtime_error("no " + name + " holds the lock");
    sleepMs(1000);
    figures.memory.push_back(memoryWithChildren(lock));
    keyboard.type(kSessionPassword);
    sleepMs(200);
    Clock::time_point enter = Clock::now();
    keyboard.press(KEY_ENTER);
    try {
        keyboard.waitForFocus(true);
    } catch (const std::exception&) {
        endAdopted(lock, true);
        throw std::runtime_error(name + " did not unlock");
    }
    figures.unlockMs.push_back(msSince(enter));
    figures.lockedMs.push_back(lockedMs);
    endAdopted(lock);
}


std::string debian13Root() {
    FILE* pipe = popen("bash " KESTAVO_SOURCE_DIR "/scripts/debian_root.sh 13 --find 2>/dev/null", "r");
    if (pipe == nullptr) return {};
    char path[4096] = {};
    bool found = std::fgets(path, sizeof path, pipe) != nullptr;
    if (pclose(pipe) != 0 || !found) return {};
    std::string root = path;
    while (!root.empty() && root.back() == '\n') root.pop_back();
    return root;
}

// A command from the root under bubblewrap; not in a process namespace of
// its own, so that what it forks outlives its start.
std::vector<std::string> fromRoot(const std::string& root, const std::string& folder, const std::string& runtime) {
    return {"bwrap", "--ro-bind", root, "/", "--dev", "/dev", "--proc", "/proc", "--perms", "1777", "--tmpfs",
            "/dev/shm", "--perms", "1777", "--tmpfs", "/tmp", "--bind", folder, folder, "--bind", runtime, runtime};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: wayland_session_bench RUNS KESTAVO\n", stderr);
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::string root = debian13Root();
    if (root.empty()) {
        std::puts("no Debian 13 root (bash scripts/debian_root.sh 13 makes it): no sway 1.10 figures");
        return 0;
    }
    std::string folder;
    try {
        adoptOrphans();
        char folderTemplate[] = "/tmp/kestavo-session-bench.XXXXXX";
        if (mkdtemp(folderTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        folder = folderTemplate;
        removeWithBench(folder);
        chmod(folder.c_str(), 0755);
        PamServices pam(folder + "/pam", {"kestavo", "swaylock"});
        Compositor compositor(root);
        Keyboard keyboard;
        std::vector<std::string> kestavo = pam.env();
        kestavo.insert(kestavo.end(), {argv[2], "--locked", "-f"});
        std::vector<std::string> swaylock = fromRoot(root, folder, compositor.runtime());
        std::vector<std::string> env = pam.env();
        swaylock.insert(swaylock.end(), env.begin(), env.end());
        swaylock.insert(swaylock.end(), {"swaylock", "-f", "-c", "7e7d7c"});
        std::vector<std::string> bwrapAlone = fromRoot(root, folder, compositor.runtime());
        bwrapAlone.emplace_back("true");
        SessionFigures ours, theirs;
        std::vector<double> bwrapMs;
        for (int i = 0; i < runs; ++i) {
            run(keyboard, kestavo, "kestavo", ours);
            run(keyboard, swaylock, "swaylock", theirs);
            Clock::time_point begun = Clock::now();
            reap(spawn(bwrapAlone, true));
            bwrapMs.push_back(msSince(begun));
        }
        std::printf("sway 1.10, %d runs each, medians; load %s\n", runs, loadAverage().c_str());
        printSessionFigures("kestavo --locked -f", ours, 26);
        printSessionFigures("swaylock -f (bubblewrap)", theirs, 26);
        std::printf("%-26s start to end %7.1f ms\n", "bubblewrap alone", median(bwrapMs));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wayland_session_bench: %s\n", error.what());
        return 1;
    }
    std::filesystem::remove_all(folder);
    removedByBench(folder);
    return 0;
}
