// A second Wayland client for the end-to-end tests. "window" maps a plain
// toplevel and reports on stdout every input it gets, one line each;
// "overlay" does the same with a small overlay layer surface that asks for
// the keyboard; "pointer" is a virtual pointer driven by lines on stdin,
// each answered with "ok" once the compositor has taken it; "seat" prints
// the seat's capabilities; "silent" is a socket that never answers.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/wayland/ignored_event.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "tests/wayland/solid_buffer.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using kestavo::testing::solidBuffer;
using kestavo::wayland::ignored;

int usage() {
    std::fputs(
        "usage: wl_probe COMMAND\n"
        "  window    map a toplevel and print each input event it gets\n"
        "  overlay   map a 64x64 overlay layer surface at the top edge's middle\n"
        "            with exclusive keyboard, and print each input event it gets\n"
        "  pointer   a virtual pointer; reads lines from stdin:\n"
        "              move DX DY | abs X Y | down BUTTON | up BUTTON\n"
        "            (BUTTON left, right or middle) and answers each with ok\n"
        "  seat      print the seat's capabilities (1 pointer, 2 keyboard)\n"
        "  type-burst COUNT BATCH\n"
        "            type the letter x COUNT times on a virtual keyboard of its own,\n"
        "            BATCH keys at a time as fast as the compositor takes them; after\n"
        "            each batch print 'typed N' and wait for a line on stdin; at the\n"
        "            end print 'done'\n"
        "  silent SOCKET [term]\n"
        "            listen on SOCKET, accept every client and never answer;\n"
        "            print each client's pid, and with term send it SIGTERM\n",
        stderr);
    return 2;
}

// Declared ahead because the registry listener calls it, while its body needs the seat listener
// and devices defined further down.
void watchSeat(wl_seat* seat);

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_output* output = nullptr;
    // The current mode in pixels, before scale and rotation; used for absolute motion when no
    // logical size is known.
    int outputWidth = 0;
    int outputHeight = 0;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    // The first output's size in the compositor's layout, where absolute
    // pointer motion lands: its mode scaled and turned as the output is.
    std::uint32_t logicalWidth = 0;
    std::uint32_t logicalHeight = 0;
};

void onLogicalSize(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
    auto* g = static_cast<Globals*>(data);
    g->logicalWidth = static_cast<std::uint32_t>(w);
    g->logicalHeight = static_cast<std::uint32_t>(h);
}

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = ignored,
    .logical_size = onLogicalSize,
    .done = ignored,
    .name = ignored,
    .description = ignored,
};

// Flushes after each line because stdout is fully buffered when it is a pipe, and a test waiting
// for the line would otherwise not see it.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
    auto* g = static_cast<Globals*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        g->outputWidth = w;
        g->outputHeight = h;
    }
}

const wl_output_listener kOutputListener = {
    .geometry = ignored,
    .mode = onMode,
    .done = ignored,
    .scale = ignored,
    .name = ignored,
    .description = ignored,
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    std::string_view id = interface;
    if (id == wl_compositor_interface.name) {
        g->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (id == wl_shm_interface.name) {
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (id == wl_seat_interface.name && g->seat == nullptr) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        // Before the next dispatch, which brings the capabilities.
        watchSeat(g->seat);
    } else if (id == xdg_wm_base_interface.name) {
        g->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (id == zwlr_virtual_pointer_manager_v1_interface.name) {
        // Version 2 maps the pointer to one output: absolute motion then
        // stays on the first output, however many there are.
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, version < 2 ? version : 2));
    } else if (id == zwp_virtual_keyboard_manager_v1_interface.name) {
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (id == zwlr_layer_shell_v1_interface.name) {
        g->layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (id == zxdg_output_manager_v1_interface.name) {
        g->xdgOutputs =
            static_cast<zxdg_output_manager_v1*>(wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    } else if (id == wl_output_interface.name && g->output == nullptr) {
        g->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(g->output, &kOutputListener, g);
    }
}

const wl_registry_listener kRegistryListener = {
    .global = onGlobal,
    .global_remove = ignored,
};

// --- window -------------------------------------------------------------

struct Window {
    // State shared by the window's two configure handlers. It lives on runWindow's stack, which is
    // enough because that function also runs the dispatch loop.
    Globals* g = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    // Zero until a size is known; the surface handler then fills in 640x480.
    int width = 0;
    int height = 0;
    bool mapped = false;
};

void onPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener = {
    .ping = onPing,
};

void onToplevelConfigure(void* data, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
    auto* win = static_cast<Window*>(data);
    if (w > 0) win->width = w;
    if (h > 0) win->height = h;
}

const xdg_toplevel_listener kToplevelListener = {
    .configure = onToplevelConfigure,
    .close = ignored,
    .configure_bounds = ignored,
    .wm_capabilities = ignored,
};

void onSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* win = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (win->width == 0) win->width = 640;
    if (win->height == 0) win->height = 480;
    if (win->buffer != nullptr) wl_buffer_destroy(win->buffer);
    win->buffer = solidBuffer(win->g->shm, win->width, win->height, 0xFF2050A0);
    wl_surface_attach(win->surface, win->buffer, 0, 0);
    wl_surface_damage_buffer(win->surface, 0, 0, win->width, win->height);
    wl_surface_commit(win->surface);
    if (!win->mapped) {
        win->mapped = true;
        say("mapped " + std::to_string(win->width) + "x" + std::to_string(win->height));
    }
}

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = onSurfaceConfigure,
};

void onPointerEnter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    say("pointer enter " + std::to_string(wl_fixed_to_int(x)) + " " + std::to_string(wl_fixed_to_int(y)));
}
void onPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) { say("pointer leave"); }
void onPointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    say("pointer motion " + std::to_string(wl_fixed_to_int(x)) + " " + std::to_string(wl_fixed_to_int(y)));
}
void onPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    say("pointer button " + std::to_string(button) + (state ? " pressed" : " released"));
}
void onPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { say("pointer axis"); }

const wl_pointer_listener kPointerListener = {
    .enter = onPointerEnter,
    .leave = onPointerLeave,
    .motion = onPointerMotion,
    .button = onPointerButton,
    .axis = onPointerAxis,
    .frame = ignored,
    .axis_source = ignored,
    .axis_stop = ignored,
    .axis_discrete = ignored,
    .axis_value120 = ignored,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    .axis_relative_direction = ignored,
#endif
};

void onKeymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); }
void onKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { say("keyboard enter"); }
void onKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) { say("keyboard leave"); }
void onKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    say("key " + std::to_string(key) + (state ? " pressed" : " released"));
}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = onKeymap,
    .enter = onKeyboardEnter,
    .leave = onKeyboardLeave,
    .key = onKey,
    .modifiers = ignored,
    .repeat_info = ignored,
};

// The devices held now; a null pointer or keyboard means none has been taken or it was released
// again.
struct SeatDevices {
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::uint32_t capabilities = 0;
};

// Set by main before the first roundtrip, because capabilities may arrive from then on. While
// false, the seat listener records the capabilities but takes no devices.
bool reportInput = false;

void onCapabilities(void* data, wl_seat*, std::uint32_t caps) {
    auto* s = static_cast<SeatDevices*>(data);
    s->capabilities = caps;
    if (!reportInput) return;
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && s->pointer == nullptr) {
        s->pointer = wl_seat_get_pointer(s->seat);
        wl_pointer_add_listener(s->pointer, &kPointerListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s->pointer != nullptr) {
        wl_pointer_release(s->pointer);
        s->pointer = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard == nullptr) {
        s->keyboard = wl_seat_get_keyboard(s->seat);
        wl_keyboard_add_listener(s->keyboard, &kKeyboardListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard != nullptr) {
        wl_keyboard_release(s->keyboard);
        s->keyboard = nullptr;
    }
}

const wl_seat_listener kSeatListener = {
    .capabilities = onCapabilities,
    .name = ignored,
};

// Global so that it outlives the listener calls and main can read the capabilities for the seat
// command.
SeatDevices devices;

// The seat is stored before any event can arrive, since the handler requests devices through it.
void watchSeat(wl_seat* seat) {
    devices.seat = seat;
    wl_seat_add_listener(seat, &kSeatListener, &devices);
}

// Sets the window up and then only dispatches; drawing and reporting happen in the listeners.
int runWindow(wl_display* display, Globals& g) {
    if (g.wmBase == nullptr || g.seat == nullptr) {
        std::fputs("wl_probe: no xdg_wm_base or seat\n", stderr);
        return 1;
    }
    xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
    Window win;
    win.g = &g;
    win.surface = wl_compositor_create_surface(g.compositor);
    win.xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, win.surface);
    xdg_surface_add_listener(win.xdgSurface, &kXdgSurfaceListener, &win);
    win.toplevel = xdg_surface_get_toplevel(win.xdgSurface);
    xdg_toplevel_add_listener(win.toplevel, &kToplevelListener, &win);
    xdg_toplevel_set_app_id(win.toplevel, "kestavo-probe");
    xdg_toplevel_set_title(win.toplevel, "probe");
    // This commit has no buffer on purpose: it asks for the first configure, whose handler draws.
    // The listeners are already attached by then.
    wl_surface_commit(win.surface);
    // Blocks for events and ends when the connection fails, for instance because the compositor
    // has quit; the exit status is then still 0.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- overlay ------------------------------------------------------------

// Another client's overlay, as a program that wants the keys would make
// one: above every window, asking for the keyboard for itself.
struct Overlay {
    Globals* g = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool mapped = false;
};

void onLayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t) {
    auto* o = static_cast<Overlay*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (o->mapped) return;
    o->buffer = solidBuffer(o->g->shm, 64, 64, 0xFFA02050);
    wl_surface_attach(o->surface, o->buffer, 0, 0);
    wl_surface_damage_buffer(o->surface, 0, 0, 64, 64);
    wl_surface_commit(o->surface);
    o->mapped = true;
    say("mapped 64x64");
}
void onLayerClosed(void*, zwlr_layer_surface_v1*) { say("closed"); }

const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {
    .configure = onLayerConfigure,
    .closed = onLayerClosed,
};

int runOverlay(wl_display* display, Globals& g) {
    if (g.layerShell == nullptr || g.seat == nullptr) {
        std::fputs("wl_probe: no zwlr_layer_shell_v1 or seat\n", stderr);
        return 1;
    }
    Overlay o;
    o.g = &g;
    o.surface = wl_compositor_create_surface(g.compositor);
    // The null output leaves the choice of output to the compositor.
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        g.layerShell, o.surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "kestavo-probe");
    zwlr_layer_surface_v1_add_listener(layer, &kLayerSurfaceListener, &o);
    // Has to precede the commit: a layer surface without a size must be anchored to opposite
    // edges.
    zwlr_layer_surface_v1_set_size(layer, 64, 64);
    // With a single edge anchored the surface is centred along it: on an output 1920 wide, its
    // left side lies at (1920 - 64) / 2 = 928.
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(o.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- pointer ------------------------------------------------------------

std::uint32_t buttonCode(const std::string& name) {
    if (name == "left") return BTN_LEFT;
    if (name == "right") return BTN_RIGHT;
    if (name == "middle") return BTN_MIDDLE;
    return 0;
}

// Reads one command per line and answers after the compositor has processed it, so a script can
// wait for the answer instead of sleeping. The end of stdin ends the run.
int runPointer(wl_display* display, Globals& g) {
    if (g.pointers == nullptr) {
        std::fputs("wl_probe: no zwlr_virtual_pointer_manager_v1\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_get_version(g.pointers) >= 2 && g.output != nullptr
            ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(g.pointers, g.seat, g.output)
            : zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
    // Makes sure the compositor has handled the creation before ready is printed.
    wl_display_roundtrip(display);
    say("ready");
    // A made-up clock in milliseconds that advances by 10 per line, so the event times keep rising
    // whatever the real pace.
    std::uint32_t time = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        time += 10;
        if (verb == "move") {
            // A missing number counts as 0.
            double dx = 0;
            double dy = 0;
            words >> dx >> dy;
            zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
        } else if (verb == "abs") {
            std::uint32_t x = 0;
            std::uint32_t y = 0;
            words >> x >> y;
            // The output's size as it is now: it may have changed since.
            if (wl_display_roundtrip(display) < 0) return 1;
            // Without xdg-output, the mode is the layout's size.
            std::uint32_t w = g.logicalWidth ? g.logicalWidth : static_cast<std::uint32_t>(g.outputWidth);
            std::uint32_t h = g.logicalHeight ? g.logicalHeight : static_cast<std::uint32_t>(g.outputHeight);
            // The compositor takes the position as the fractions x/w and y/h. A 1920x1080 mode at
            // scale 2 has a logical size of 960x540, so "abs 480 270" hits the centre; divided by
            // the mode's size it would land at a quarter.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, w, h);
        } else if (verb == "down" || verb == "up") {
            std::string name;
            words >> name;
            zwlr_virtual_pointer_v1_button(pointer, time, buttonCode(name),
                                           verb == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                          : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            // Nothing was sent, so there is no frame and no ok. A blank line ends up here too,
            // with an empty verb.
            say("unknown " + verb);
            continue;
        }
        // Closes the group of events; the compositor may hold them back until the frame.
        zwlr_virtual_pointer_v1_frame(pointer);
        // The reply comes after all earlier requests were processed, which is what ok promises.
        if (wl_display_roundtrip(display) < 0) return 1;
        say("ok");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    // Gets the destroy request delivered before the process exits.
    wl_display_roundtrip(display);
    return 0;
}

// --- keyboard -----------------------------------------------------------

// A US keymap for the virtual keyboard, in a file the compositor maps.
int keymapFile(std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    char* text = keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (text != nullptr) {
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("wl_probe-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) != static_cast<ssize_t>(size)) {
            close(fd);
            fd = -1;
        }
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

// Each press and release is sent at once; a round trip every few hundred
// keys keeps our own buffer small, and one at the end of a batch returns
// once the compositor has taken its keys. Between batches the test makes
// sure that the panel has read them: a compositor drops a client that
// falls too far behind, whatever the client.
int typeBurst(wl_display* display, Globals& g, long count, long batch) {
    if (g.keyboards == nullptr || g.seat == nullptr) {
        std::fputs("wl_probe: no zwp_virtual_keyboard_manager_v1\n", stderr);
        return 1;
    }
    std::uint32_t size = 0;
    int keymap = keymapFile(size);
    if (keymap < 0) {
        std::fputs("wl_probe: no keymap\n", stderr);
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
    close(keymap);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::uint32_t time = 0;
    std::string line;
    for (long i = 0; i < count; ++i) {
        zwp_virtual_keyboard_v1_key(keyboard, ++time, KEY_X, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(keyboard, ++time, KEY_X, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (i % 200 == 199 && wl_display_roundtrip(display) < 0) return 1;
        if (i % batch == batch - 1 || i == count - 1) {
            if (wl_display_roundtrip(display) < 0) return 1;
            say("typed " + std::to_string(i + 1));
            if (!std::getline(std::cin, line)) return 1;
        }
    }
    say("done");
    zwp_virtual_keyboard_v1_destroy(keyboard);
    return wl_display_roundtrip(display) < 0 ? 1 : 0;
}

// --- silent -------------------------------------------------------------

// A socket that takes clients and never says a word, as a hung
// compositor would.
int runSilent(const char* path, bool term) {
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    unlink(path);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
        std::perror("wl_probe: silent");
        return 1;
    }
    for (;;) {
        int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred peer{};
        socklen_t size = sizeof peer;
        getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size);
        // At once, while the client waits for its first answer.
        if (term) kill(peer.pid, SIGTERM);
        say("accepted " + std::to_string(peer.pid));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "silent") {
        if (argc < 3) return usage();
        return runSilent(argv[2], argc > 3 && std::string(argv[3]) == "term");
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wl_probe: cannot connect to the compositor\n", stderr);
        return 1;
    }
    reportInput = command == "window" || command == "overlay";
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    if (g.xdgOutputs != nullptr && g.output != nullptr) {
        zxdg_output_v1_add_listener(zxdg_output_manager_v1_get_xdg_output(g.xdgOutputs, g.output),
                                    &kXdgOutputListener, &g);
        wl_display_roundtrip(display);
    }
    if (command == "window") return runWindow(display, g);
    if (command == "overlay") return runOverlay(display, g);
    if (command == "seat") {
        say(std::to_string(devices.capabilities));
        return 0;
    }
    if (command == "pointer") return runPointer(display, g);
    if (command == "type-burst" && argc == 4) return typeBurst(display, g, std::atol(argv[2]), std::max(1L, std::atol(argv[3])));
    return usage();
}
