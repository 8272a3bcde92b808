#pragma once

// What the X11 benchmarks share: a private Xvfb and the real kestavo on it,
// seen and driven by XTest from a client of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_support.h"

namespace kestavo::bench {

// Windows of other clients come and go while a bench asks about them: an
// error about one that is gone is no fault. Any other ends the bench, as
// Xlib's own handler does.
inline XErrorHandler xlibErrorHandler = nullptr;
inline int tolerateVanishedWindows(Display* display, XErrorEvent* error) {
    return error->error_code == BadWindow ? 0 : xlibErrorHandler(display, error);
}

// A private Xvfb on a display it picks itself; DISPLAY names it.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& size = "1024x768") {
        xlibErrorHandler = XSetErrorHandler(tolerateVanishedWindows);
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24", "-nolisten", "tcp"});
        close(fds[1]);
        char buffer[16] = {':'};
        ssize_t n = read(fds[0], buffer + 1, sizeof buffer - 2);
        close(fds[0]);
        if (n <= 0) throw std::runtime_error("Xvfb did not start");
        buffer[std::strcspn(buffer, "\n")] = '\0';
        name_ = buffer;
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~VirtualDisplay() {
        kill(pid_, SIGTERM);
        reap(pid_);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }

private:
    pid_t pid_;
    std::string name_;
};

// A grab stamped with a time before the last grab's can never be taken:
// the server answers AlreadyGrabbed while another client holds the device,
// GrabInvalidTime otherwise, and the bench never steals it.
inline int keyboardGrabState(Display* display) {
    return XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, 1);
}
inline int pointerGrabState(Display* display) {
    Window root = DefaultRootWindow(display);
    return XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, root, None, 1);
}

// Asks until both grabs answer AlreadyGrabbed, and says when they did.
inline Clock::time_point waitForBothGrabs(Display* display) {
    bool keyboard = false;
    bool pointer = false;
    for (auto start = Clock::now(); msSince(start) < 10000;) {
        if (!keyboard) keyboard = keyboardGrabState(display) == AlreadyGrabbed;
        if (!pointer) pointer = pointerGrabState(display) == AlreadyGrabbed;
        if (keyboard && pointer) return Clock::now();
    }
    throw std::runtime_error("the grabs were never both held");
}

// Reads events for up to `ms` until `wanted` takes one; false if none did.
template <class Wanted>
bool waitForEvent(Display* display, double ms, Wanted wanted) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (auto start = Clock::now(); msSince(start) < ms; poll(&fd, 1, 100)) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (wanted(event)) return true;
        }
    }
    return false;
}

inline bool isKestavo(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    bool ours = hint.res_name != nullptr && std::strcmp(hint.res_name, "kestavo") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return ours;
}

// The real kestavo on the display, seen and driven from a client of ours
// that listens to the root's structure events and to the panel's focus.
class Panel {
public:
    Panel(Display* display, const std::string& binary) : Panel(display, std::vector<std::string>{binary}) {}
    Panel(Display* display, const std::vector<std::string>& command) : display_(display) {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        started_ = Clock::now();
        pid_ = spawn(command);
        window_ = waitForMap();
        XSelectInput(display_, window_, FocusChangeMask | StructureNotifyMask);
        XSync(display_, False);
    }
    ~Panel() { stop(pid_); }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    pid_t pid() const { return pid_; }
    Window window() const { return window_; }
    Clock::time_point started() const { return started_; }

    void key(KeySym keysym) {
        KeyCode code = XKeysymToKeycode(display_, keysym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    void type(const char* text) {
        for (const char* c = text; *c != 0; ++c) key(static_cast<KeySym>(*c));
        XSync(display_, False);
        settle();
    }
    Clock::time_point pressReturn() {
        auto at = Clock::now();
        key(XK_Return);
        XFlush(display_);
        return at;
    }
    // A keyboard grab or its release moves the focus to or from the grab
    // window (the root, or the panel's window in older builds), and the
    // panel's window hears of it in one direction or the other.
    void waitForFocus(int mode) {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            bool focus = event.type == FocusIn || event.type == FocusOut;
            if (focus && event.xfocus.window == window_ && event.xfocus.mode == mode) return;
        }
    }
    void lock(const char* password) {
        type(password);
        pressReturn();
        waitForFocus(NotifyGrab);
        settle();
    }
    // With no window manager, keys reach the panel once it has the focus.
    void waitForInputFocus() {
        for (auto start = Clock::now(); msSince(start) < 10000;) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            if (focus == window_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        throw std::runtime_error("the panel never got the focus");
    }
    // Lets the panel finish what it started: painting, the input method.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

    int keyboardState() { return keyboardGrabState(display_); }
    int pointerState() { return pointerGrabState(display_); }

    // CPU share and wake-ups per second over the next `seconds`.
    std::pair<double, double> cpuAndWakeupsOver(double seconds) const {
        SchedStat before = schedStatOf(pid_);
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double elapsed = microsSince(start) / 1e6;
        SchedStat after = schedStatOf(pid_);
        return {(after.cpuSeconds - before.cpuSeconds) / elapsed * 100, (after.runs - before.runs) / elapsed};
    }

private:
    // The constructor throws if the panel never shows, so this stops it.
    Window waitForMap() {
        Window mapped = None;
        bool shown = waitForEvent(display_, 10000, [&](const XEvent& event) {
            if (event.type != MapNotify || !isKestavo(display_, event.xmap.window)) return false;
            mapped = event.xmap.window;
            return true;
        });
        if (shown) return mapped;
        stop(pid_);
        throw std::runtime_error("the panel never showed");
    }

    Display* display_;
    pid_t pid_ = -1;
    Window window_ = None;
    Clock::time_point started_;
};

inline void drain(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

}  // namespace kestavo::bench
