// How fast the locked kestavo restores each effect that another client
// undoes, on a private Xvfb: for every attack, the time from the attack's
// last request to the moment every effect holds again, seen from outside
// without disturbing it. Usage: x11_attack_bench KESTAVO [ROUNDS]
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/x11_bench_support.h"

namespace {

using namespace kestavo::bench;

// A rectangle in root pixels; the defaulted comparison matches all four fields exactly, so a
// window one pixel off fails.
struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// Judges the lock purely by asking the server, holding the rectangles it should find. It keeps a
// reference to the panel, which must outlive it.
class Observer {
public:
    Observer(Display* display, Panel& panel, Rect screen, Rect clip)
        : display_(display), panel_(panel), screen_(screen), clip_(clip) {}

    // Call this when the monitor layout changes and before the next lockHolds(), which would
    // otherwise wait for the old place.
    void expect(Rect screen, Rect clip) {
        screen_ = screen;
        clip_ = clip;
    }

    // Every effect in force: the window over the screen, under the root and
    // on top, both grabs held, and a warp to a corner stays in the panel.
    bool lockHolds() {
        Window root = DefaultRootWindow(display_);
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, panel_.window(), &a) || a.map_state != IsViewable) return false;
        // These coordinates are relative to the parent, so they mean screen positions only
        // together with the parent check below. A window reparented to the holder at 0, 0 still
        // passes here and fails there.
        if (!(Rect{a.x, a.y, a.width, a.height} == screen_)) return false;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, panel_.window(), &rootReturn, &parent, &children, &count)) return false;
        if (children != nullptr) XFree(children);
        if (parent != root || !onTop()) return false;
        // Both calls use a stale timestamp, so AlreadyGrabbed proves that another client holds the
        // device, and asking never takes a grab.
        if (panel_.keyboardState() != AlreadyGrabbed || panel_.pointerState() != AlreadyGrabbed) return false;
        // With no source window the warp is unconditional. A working confinement pulls the pointer
        // back from the corner into the panel; without one it stays at 0, 0.
        XWarpPointer(display_, None, root, 0, 0, 0, 0, 0, 0);
        int x = 0;
        int y = 0;
        int wx = 0;
        int wy = 0;
        unsigned mask = 0;
        Window child = None;
        XQueryPointer(display_, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
        // The right and bottom edges are exclusive: a clip at x 300 with width 200 accepts 300 to
        // 499.
        return x >= clip_.x && y >= clip_.y && x < clip_.x + clip_.width && y < clip_.y + clip_.height;
    }

private:
    bool onTop() {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &rootReturn, &parent, &children, &count);
        bool top = false;
        // XQueryTree lists children from bottom to top, so the walk starts at the end and the
        // first window that can hide anything decides. Unmapped and InputOnly windows draw nothing
        // and are passed over.
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
            if (a.c_class == InputOnly) continue;
            top = children[i] == panel_.window() || isKestavo(display_, children[i]);
            break;
        }
        if (children != nullptr) XFree(children);
        return top;
    }

    Display* display_;
    Panel& panel_;
    Rect screen_;
    Rect clip_;
};

// Finds the window by its title among the root's direct children, or returns None. The attacks
// call it anew in each round, so they don't reuse the id of a window destroyed earlier.
Window confiningWindow(Display* display) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            if (std::strcmp(name, "kestavo pointer confinement") == 0) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// One window serves two attacks: as the new parent and as the rival raised on top. It is
// InputOutput and mapped, so onTop() counts it as covering the panel.
Window holderWindow(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    return window;
}

struct Attack {
    const char* name;
    std::function<void(Display*, Window)> run;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: x11_attack_bench KESTAVO [ROUNDS]\n", stderr);
        return 2;
    }
    // Zero, a negative number or text that is no number gives one round, so the medians always
    // have a sample.
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    try {
        // Must come before XOpenDisplay, which reads the DISPLAY set here. Being built first, it
        // is also destroyed last, after the panel has been stopped.
        VirtualDisplay virtualDisplay;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        Window root = DefaultRootWindow(display);
        Panel panel(display, argv[1]);
        Panel::settle();
        XWindowAttributes before{};
        XGetWindowAttributes(display, panel.window(), &before);
        // Taken before locking, while the window is still just the panel. Locking spreads the
        // window over the screen but leaves the panel in place, so this is also where the pointer
        // must stay confined.
        Rect clip{before.x, before.y, before.width, before.height};
        panel.lock("secret");
        Rect screen{0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)};
        Observer observer(display, panel, screen, clip);
        // Without this check, a lock that never held would be reported as an attack that was not
        // restored.
        if (!observer.lockHolds()) throw std::runtime_error("the lock does not hold before the attacks");
        Window holder = holderWindow(display);
        XRRMonitorInfo monitor{};
        monitor.name = XInternAtom(display, "BENCH-RIGHT", False);
        monitor.primary = True;
        monitor.x = 200;
        // On the 1024 x 768 screen this gives a monitor 824 pixels wide, starting at x 200, and
        // 206 x 192 mm in size.
        monitor.width = screen.width - 200;
        monitor.height = screen.height;
        monitor.mwidth = monitor.width / 4;
        monitor.mheight = monitor.height / 4;

        std::vector<Attack> attacks = {
            {"unmap the window", [](Display* d, Window w) { XUnmapWindow(d, w); }},
            {"unmap and map it", [](Display* d, Window w) { XUnmapWindow(d, w); XMapWindow(d, w); }},
            {"reparent it", [holder](Display* d, Window w) { XReparentWindow(d, w, holder, 0, 0); }},
            {"move it", [](Display* d, Window w) { XMoveWindow(d, w, 100, 100); }},
            {"resize it to 10 x 10", [](Display* d, Window w) { XResizeWindow(d, w, 10, 10); }},
            {"lower it", [](Display* d, Window w) { XLowerWindow(d, w); }},
            {"raise a window over it", [holder](Display* d, Window) { XRaiseWindow(d, holder); }},
            {"unmap the confining window", [](Display* d, Window) { XUnmapWindow(d, confiningWindow(d)); }},
            {"destroy the confining window", [](Display* d, Window) { XDestroyWindow(d, confiningWindow(d)); }},
            {"move the confining window",
             [](Display* d, Window) { XMoveResizeWindow(d, confiningWindow(d), 0, 0, 4000, 4000); }},
            {"a failed pointer grab, no confine window",
             [root](Display* d, Window) {
                 // While the panel holds the pointer the server refuses this. CurrentTime makes it
                 // a real attempt, unlike the stale stamp in pointerState().
                 XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
             }},
        };
        std::printf("kestavo on Xvfb %s, locked; %d rounds of each attack\n", virtualDisplay.name().c_str(), rounds);
        std::printf("  %-42s %12s %12s\n", "attack", "median ms", "max ms");
        for (const Attack& attack : attacks) {
            std::vector<double> ms;
            for (int i = 0; i < rounds; ++i) {
                attack.run(display, panel.window());
                // Waits until the server has carried out the attack, so the clock doesn't count
                // requests still waiting in Xlib's buffer.
                XSync(display, False);
                auto start = Clock::now();
                // Each pass takes several round trips, so the figure includes at least one full
                // check and is no finer than that.
                while (!observer.lockHolds()) {
                    // The limit is 5 seconds in microseconds; passing it ends the whole run, since
                    // later attacks would start from a broken lock.
                    if (microsSince(start) > 5e6) throw std::runtime_error(std::string("not restored: ") + attack.name);
                }
                ms.push_back(microsSince(start) / 1000);
                // Panel selected structure and focus events that nothing reads here; they would
                // pile up in Xlib's queue from round to round.
                drain(display);
            }
            std::printf("  %-42s %12.3f %12.3f\n", attack.name, median(ms), percentile(ms, 1.0));
        }
        // The primary monitor moves to the right; the lock follows it.
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            // Even rounds add the monitor and odd ones delete it, so each round is a real change;
            // 20 rounds make 10 of each.
            bool moved = i % 2 == 0;
            if (moved) {
                XRRSetMonitor(display, root, &monitor);
            } else {
                XRRDeleteMonitor(display, root, monitor.name);
            }
            XSync(display, False);
            auto start = Clock::now();
            if (moved) {
                // The panel keeps its offset within the monitor: one at x 300 is now expected at x
                // 500.
                observer.expect({200, 0, screen.width - 200, screen.height}, {clip.x + 200, clip.y, clip.width, clip.height});
            } else {
                observer.expect(screen, clip);
            }
            while (!observer.lockHolds()) {
                if (microsSince(start) > 5e6) throw std::runtime_error("not restored: the monitors");
            }
            ms.push_back(microsSince(start) / 1000);
        }
        std::printf("  %-42s %12.3f %12.3f\n", "a RandR monitor change", median(ms), percentile(ms, 1.0));
        // The panel's destructor runs after this, but it needs only the process id, not the
        // connection.
        XCloseDisplay(display);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_attack_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
