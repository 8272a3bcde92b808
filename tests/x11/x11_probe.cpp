// A second X client for the end-to-end tests: it looks at the panel's
// window from outside, tries the grabs another program would, sends the
// close a window manager would, and stacks windows of its own over it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int usage() {
    std::fputs(
        "usage: x11_probe COMMAND\n"
        "  find TIMEOUT_MS          id of the viewable kestavo window\n"
        "  geometry WIN             x y width height override-redirect\n"
        "  grab keyboard|pointer    what a grab by another client gets\n"
        "  close WIN                send WM_DELETE_WINDOW\n"
        "  named NAME               how many windows are titled NAME, the lock's\n"
        "                           shield in the composite overlay window too\n"
        "  tip [shield]             id of the viewable tooltip window, with shield\n"
        "                           in the lock's shield too; status 1 if none\n"
        "  shaped WIN               'unshaped' if neither WIN's bounding nor its\n"
        "                           input shape cuts anything away\n"
        "  stack WIN...             'top' if the top viewable windows are WIN...,\n"
        "                           from the top down\n"
        "  cover WIN TIMEOUT_MS     map an override-redirect window over WIN and\n"
        "                           print the microseconds until WIN is above it\n"
        "  window X Y W H           map a normal window and keep it until killed;\n"
        "                           print its id, then each key it gets\n"
        "  hold-keyboard MS         hold a keyboard grab for MS milliseconds\n"
        "  monitor W H X Y          one primary monitor of that geometry; kept\n"
        "                           until killed\n"
        "  monitors X...            monitors side by side, split at each X, the\n"
        "                           rightmost one primary; kept until killed\n"
        "  keycodes TEXT            the keys that type TEXT in today's keymap, as\n"
        "                           KEYCODE or SHIFT+KEYCODE words; \\n is Return\n"
        "  press WORD...            press and release those keys through XTest,\n"
        "                           as the keyboard would, whatever the keymap is\n"
        "  read-memory PID ADDRESS  read 16 bytes of another process's memory\n"
        "                           through /proc; says how it went\n"
        "  status X Y W H MS        watch a screen rectangle until it shows yellow\n"
        "                           after red; print each look it took (red,\n"
        "                           yellow or none) and how long it lasted\n",
        stderr);
    return 2;
}

// Base 0 reads the 0x form that find and window print, and plain decimal as well.
Window parseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// Goes by the instance name in WM_CLASS, not by the title. Xlib allocates both strings of the
// hint, so they are freed here, after the comparison that reads one of them.
bool isKestavo(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    bool match = hint.res_name != nullptr && std::strcmp(hint.res_name, "kestavo") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// XQueryTree lists the root's children from the bottom of the stack to the top; onTop and cover
// depend on that order. The list is a snapshot, so whoever waits for a change must ask again. A
// failed query gives an empty list.
std::vector<Window> children(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count)) {
        out.assign(list, list + count);
        XFree(list);
    }
    return out;
}

// An InputOnly window can be mapped but shows nothing, so it does not count: it can neither be the
// panel nor cover it. `out` is filled whenever the attributes could be read, even if the answer is
// false.
bool viewable(Display* display, Window window, XWindowAttributes* out = nullptr) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    if (out != nullptr) *out = attributes;
    return attributes.map_state == IsViewable && attributes.c_class == InputOutput;
}

// Position of `window` in the root's stacking order among `list`, or -1.
int indexOf(const std::vector<Window>& list, Window window) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == window) return static_cast<int>(i);
    }
    return -1;
}

// Looks at least once, even with a timeout of 0, and then every 5 ms until the time is up. The
// window must be viewable as well as named, so an id is printed only once the window is on the
// screen.
int find(Display* display, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        for (Window w : children(display)) {
            if (isKestavo(display, w) && viewable(display, w)) {
                std::printf("0x%lx\n", w);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < end);
    std::fputs("x11_probe: no kestavo window\n", stderr);
    return 1;
}

int geometry(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner (0, 0) to the root gives its place on the screen
    // in either case.
    XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d %d\n", x, y, a.width, a.height, a.override_redirect ? 1 : 0);
    return 0;
}

const char* grabName(int status) {
    switch (status) {
    case GrabSuccess: return "GrabSuccess";
    case AlreadyGrabbed: return "AlreadyGrabbed";
    case GrabInvalidTime: return "GrabInvalidTime";
    case GrabNotViewable: return "GrabNotViewable";
    case GrabFrozen: return "GrabFrozen";
    default: return "unknown";
    }
}

// Tries the grab and gives it up at once if it succeeds, so the probe does not keep the input from
// anyone. The exit status is 0 whatever the server answered: a refusal is a result, and the
// printed name tells it.
int grab(Display* display, const std::string& what) {
    Window root = DefaultRootWindow(display);
    int status = 0;
    if (what == "keyboard") {
        status = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    } else if (what == "pointer") {
        // Confined to the root: a grab request without a confine window
        // would lift the confinement of the grab that another client holds.
        status = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, root, None,
                              CurrentTime);
        if (status == GrabSuccess) XUngrabPointer(display, CurrentTime);
    } else {
        return usage();
    }
    XSync(display, False);
    std::printf("%s\n", grabName(status));
    return 0;
}

// The shape of `kind`, as rectangles, covers the whole window.
bool whole(Display* display, Window window, int kind, const XWindowAttributes& a) {
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, kind, &count, &ordering);
    bool all = count == 1 && rects[0].x <= 0 && rects[0].y <= 0 && rects[0].x + rects[0].width >= a.width &&
               rects[0].y + rects[0].height >= a.height;
    if (rects != nullptr) XFree(rects);
    return all;
}

int shaped(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    bool plain = whole(display, window, ShapeBounding, a) && whole(display, window, ShapeInput, a);
    std::puts(plain ? "unshaped" : "shaped");
    return 0;
}

// Windows titled `name` anywhere under the root or in the composite
// overlay window (the lock's shield), which the root does not list.
int countNamed(Display* display, Window window, const char* name) {
    int found = 0;
    char* title = nullptr;
    if (XFetchName(display, window, &title) && title != nullptr) {
        found += std::strcmp(title, name) == 0 ? 1 : 0;
        XFree(title);
    }
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        for (unsigned i = 0; i < count; ++i) found += countNamed(display, list[i], name);
        if (list != nullptr) XFree(list);
    }
    return found;
}

int named(Display* display, const char* name) {
    Window root = DefaultRootWindow(display);
    int found = countNamed(display, root, name);
    int event = 0;
    int error = 0;
    if (XCompositeQueryExtension(display, &event, &error)) {
        Window overlay = XCompositeGetOverlayWindow(display, root);
        found += countNamed(display, overlay, name);
        XCompositeReleaseOverlayWindow(display, root);
    }
    std::printf("%d\n", found);
    return 0;
}

// The viewable window of the tooltip's class ("tooltip", "Kestavo") under
// `window`, or None.
Window tipUnder(Display* display, Window window) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        bool match = hint.res_name != nullptr && hint.res_class != nullptr && std::strcmp(hint.res_name, "tooltip") == 0 &&
                     std::strcmp(hint.res_class, "Kestavo") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match && viewable(display, window)) return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        for (unsigned i = 0; i < count && found == None; ++i) found = tipUnder(display, list[i]);
        if (list != nullptr) XFree(list);
    }
    return found;
}

// The tip's window under the root, or with `shield` in the lock's shield.
// Asking for the composite overlay window maps it where nobody holds it,
// and the pointer then leaves every other window.
int tip(Display* display, bool shield) {
    Window root = DefaultRootWindow(display);
    Window found = tipUnder(display, root);
    int event = 0;
    int error = 0;
    if (found == None && shield && XCompositeQueryExtension(display, &event, &error)) {
        found = tipUnder(display, XCompositeGetOverlayWindow(display, root));
        XCompositeReleaseOverlayWindow(display, root);
    }
    if (found == None) return 1;
    std::printf("0x%lx\n", found);
    return 0;
}

// A close request is a WM_PROTOCOLS client message with WM_DELETE_WINDOW as its first item. It
// asks the client to close and destroys nothing itself, so a return of 0 says nothing about
// whether the window went away.
int closeWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

// The viewable windows from the top are `windows`, in that order.
bool onTop(Display* display, const std::vector<Window>& windows) {
    std::vector<Window> list = children(display);
    auto next = windows.begin();
    for (auto it = list.rbegin(); it != list.rend() && next != windows.end(); ++it) {
        if (!viewable(display, *it)) continue;
        if (*it != *next) return false;
        ++next;
    }
    return next == windows.end();
}

int stack(Display* display, const std::vector<Window>& windows) {
    std::puts(onTop(display, windows) ? "top" : "below");
    return 0;
}

// With override-redirect set, a window manager neither places nor restacks the window, so it goes
// straight to the top. Without it, a running window manager may decide both. The sync makes sure
// the server has handled the requests before the caller goes on.
Window mapWindow(Display* display, int x, int y, int width, int height, bool overrideRedirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.background_pixel = 0x3060C0;
    Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display, window, "x11_probe");
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

int cover(Display* display, Window target, int timeoutMs) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, target, &a)) return 1;
    // The clock starts before the cover exists, so the time printed includes creating and mapping
    // it.
    auto start = Clock::now();
    Window mine = mapWindow(display, a.x, a.y, std::min(a.width, 200), std::min(a.height, 120), true);
    auto end = start + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        std::vector<Window> list = children(display);
        // A higher index is higher in the stack. A target that has left the list gives -1 and so
        // can never pass as being above. The loop does not sleep: each look is a round trip to the
        // server, and that sets how finely the time is measured.
        if (indexOf(list, target) > indexOf(list, mine)) {
            auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            std::printf("%lld\n", static_cast<long long>(us));
            return 0;
        }
    }
    std::fputs("x11_probe: still covered\n", stderr);
    return 1;
}

int holdWindow(Display* display, int x, int y, int width, int height) {
    Window window = mapWindow(display, x, y, width, height, false);
    XSelectInput(display, window, KeyPressMask);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) std::printf("key %u\n", event.xkey.keycode);
        std::fflush(stdout);
    }
}

int holdKeyboard(Display* display, int ms) {
    int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                               CurrentTime);
    XSync(display, False);
    // Printed before the wait, so that a test can act while the grab is held. A refused grab waits
    // just as long, and shows in the name here and in the exit status of 1.
    std::printf("%s\n", grabName(status));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == GrabSuccess ? 0 : 1;
}

// The keys a user presses to type `text` with the keymap of this moment:
// a word per character, the key's code, with Shift's before a '+' where
// the character is on the second level.
int keycodes(Display* display, const std::string& text) {
    KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    std::vector<KeySym> keysyms;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\n") == 0) {
            keysyms.push_back(XK_Return);
            ++i;
        } else {
            // Latin-1 characters are their own keysyms.
            keysyms.push_back(static_cast<unsigned char>(text[i]));
        }
    }
    std::string words;
    for (KeySym keysym : keysyms) {
        KeyCode code = XKeysymToKeycode(display, keysym);
        if (code == 0) {
            std::fprintf(stderr, "x11_probe: no key types keysym 0x%lx\n", keysym);
            return 1;
        }
        if (!words.empty()) words += ' ';
        if (XkbKeycodeToKeysym(display, code, 0, 0) != keysym) words += std::to_string(shift) + '+';
        words += std::to_string(code);
    }
    std::puts(words.c_str());
    return 0;
}

// Each word's keys go down in order and up in reverse, as typed.
int press(Display* display, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        std::vector<unsigned> codes;
        for (std::size_t at = 0; at <= word.size();) {
            std::size_t plus = word.find('+', at);
            if (plus == std::string::npos) plus = word.size();
            codes.push_back(static_cast<unsigned>(std::stoul(word.substr(at, plus - at))));
            at = plus + 1;
        }
        for (unsigned code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
        XSync(display, False);
    }
    return 0;
}

// What another program of the same user gets from /proc/PID/mem: "read"
// (status 0) or the error that the kernel gave (status 1).
int readMemory(const std::string& pid, const std::string& address) {
    int fd = open(("/proc/" + pid + "/mem").c_str(), O_RDONLY);
    unsigned char bytes[16];
    ssize_t got = fd < 0 ? -1 : pread(fd, bytes, sizeof bytes, static_cast<off_t>(std::stoull(address, nullptr, 16)));
    int error = errno;
    if (fd >= 0) close(fd);
    if (got > 0) {
        std::puts("read");
        return 0;
    }
    std::printf("%s\n", got == 0 ? "nothing" : std::strerror(error));
    return 1;
}

// Says "ready" and keeps the monitors until SIGTERM. The server drops
// monitors with the connection that made them, but tells nobody: they are
// deleted first, which clients hear of.
int keepMonitors(Display* display, const std::vector<Atom>& names) {
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    int signal = 0;
    sigwait(&term, &signal);
    for (Atom name : names) XRRDeleteMonitor(display, DefaultRootWindow(display), name);
    XSync(display, False);
    return 0;
}

// Xvfb has one output, but takes RandR monitors with a primary flag: side
// by side, split at each x given, the rightmost one primary.
int monitors(Display* display, const std::vector<int>& splits) {
    Window root = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    std::vector<int> edges{0};
    edges.insert(edges.end(), splits.begin(), splits.end());
    edges.push_back(width);
    std::vector<Atom> names;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        XRRMonitorInfo monitor{};
        names.push_back(XInternAtom(display, ("PROBE-" + std::to_string(i)).c_str(), False));
        monitor.name = names.back();
        monitor.primary = i + 2 == edges.size();
        monitor.x = edges[i];
        monitor.width = edges[i + 1] - edges[i];
        monitor.height = height;
        monitor.mwidth = monitor.width / 4;
        monitor.mheight = height / 4;
        XRRSetMonitor(display, root, &monitor);
    }
    return keepMonitors(display, names);
}

// One primary monitor of any size anywhere, as any client may set it.
int monitor(Display* display, int width, int height, int x, int y) {
    Window root = DefaultRootWindow(display);
    XRRMonitorInfo info{};
    info.name = XInternAtom(display, "PROBE-ANY", False);
    info.primary = True;
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    info.mwidth = 1;
    info.mheight = 1;
    XRRSetMonitor(display, root, &info);
    return keepMonitors(display, {info.name});
}

// Red or yellow text, told by a few pixels of exactly that colour.
const char* lookOf(XImage* image) {
    int red = 0;
    int yellow = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            red += pixel == 0xFF0000 ? 1 : 0;
            yellow += pixel == 0xFFFF00 ? 1 : 0;
        }
    }
    // At least 21 pixels are needed, so a few stray ones do not count. Blended pixels at the edges
    // of letters match neither colour. If both colours pass, red wins.
    if (red > 20) return "red";
    if (yellow > 20) return "yellow";
    return "none";
}

// Prints a look when it ends, with its length in milliseconds. With red appearing after 120 ms and
// yellow at 1120 ms, the output is "watching", "none 120", "red 1000", "yellow". Lengths are only
// as fine as the time between two captures.
int watchStatus(Display* display, int x, int y, int width, int height, int timeoutMs) {
    Window root = DefaultRootWindow(display);
    auto start = Clock::now();
    auto end = start + std::chrono::milliseconds(timeoutMs);
    std::string look;
    auto since = start;
    bool seenRed = false;
    while (Clock::now() < end) {
        XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return 1;
        std::string now = lookOf(image);
        XDestroyImage(image);
        auto at = Clock::now();
        // `look` is empty only until the first capture, so "watching" tells the test that the
        // watch has really begun and it may set off the change.
        if (look.empty()) {
            std::puts("watching");
            std::fflush(stdout);
        }
        if (now != look) {
            if (!look.empty()) {
                std::printf("%s %lld\n", look.c_str(),
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - since).count()));
            }
            look = now;
            since = at;
            // Red is remembered, so yellow that was there from the start does not end the watch,
            // while red, none, yellow does.
            seenRed = seenRed || look == "red";
            if (seenRed && look == "yellow") {
                std::puts("yellow");
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fputs("x11_probe: no yellow after red\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x11_probe: cannot open display\n", stderr);
        return 2;
    }
    std::string command = argv[1];
    int status = 2;
    if (command == "find" && argc == 3) {
        status = find(display, std::atoi(argv[2]));
    } else if (command == "geometry" && argc == 3) {
        status = geometry(display, parseWindow(argv[2]));
    } else if (command == "grab" && argc == 3) {
        status = grab(display, argv[2]);
    } else if (command == "named" && argc == 3) {
        status = named(display, argv[2]);
    } else if (command == "tip" && (argc == 2 || (argc == 3 && std::string(argv[2]) == "shield"))) {
        status = tip(display, argc == 3);
    } else if (command == "shaped" && argc == 3) {
        status = shaped(display, parseWindow(argv[2]));
    } else if (command == "close" && argc == 3) {
        status = closeWindow(display, parseWindow(argv[2]));
    } else if (command == "stack" && argc >= 3) {
        std::vector<Window> windows;
        for (int i = 2; i < argc; ++i) windows.push_back(parseWindow(argv[i]));
        status = stack(display, windows);
    } else if (command == "cover" && argc == 4) {
        status = cover(display, parseWindow(argv[2]), std::atoi(argv[3]));
    } else if (command == "window" && argc == 6) {
        status = holdWindow(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    } else if (command == "hold-keyboard" && argc == 3) {
        status = holdKeyboard(display, std::atoi(argv[2]));
    } else if (command == "keycodes" && argc == 3) {
        status = keycodes(display, argv[2]);
    } else if (command == "press" && argc >= 3) {
        status = press(display, std::vector<std::string>(argv + 2, argv + argc));
    } else if (command == "read-memory" && argc == 4) {
        status = readMemory(argv[2], argv[3]);
    } else if (command == "status" && argc == 7) {
        status = watchStatus(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]));
    } else if (command == "monitor" && argc == 6) {
        status = monitor(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    } else if (command == "monitors" && argc >= 3) {
        std::vector<int> splits;
        for (int i = 2; i < argc; ++i) splits.push_back(std::atoi(argv[i]));
        status = monitors(display, splits);
    } else {
        status = usage();
    }
    XCloseDisplay(display);
    return status;
}
