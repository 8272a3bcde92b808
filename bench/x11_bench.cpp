// Figures of the real kestavo binary on a private Xvfb, medians over
// several runs: start to mapped, Enter to both grabs held, CPU while
// locked and idle, peak RSS, back on top after a window is raised over the
// lock, and Enter to both grabs released. Usage: x11_bench KESTAVO [RUNS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

pid_t spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A private Xvfb on a display it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        close(fds[1]);
        char buffer[16] = {};
        ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        if (n <= 0) throw std::runtime_error("Xvfb did not start");
        name_ = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~VirtualDisplay() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_;
    std::string name_;
};

struct Figures {
    std::vector<double> mappedMs, lockUs, cpuPercent, rssKb, anonKb, onTopUs, unlockUs;
};

double cpuSecondsOf(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e9;
}

// What waking up alone costs here: a child that only sleeps in poll() for
// the same 15 ms as the panel's tick, over `seconds`.
double wakeupFloorPercent(int seconds) {
    pid_t pid = fork();
    if (pid == 0) {
        for (;;) poll(nullptr, 0, 15);
    }
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double cpu = cpuSecondsOf(pid);
    double elapsed = microsSince(start) / 1e6;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return cpu / elapsed * 100;
}

class Run {
public:
    Run(const std::string& binary, Figures& figures) : figures_(figures) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) throw std::runtime_error("cannot open the display");
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
        auto start = Clock::now();
        pid_ = spawn({binary});
        window_ = waitForMap();
        XSelectInput(display_, window_, FocusChangeMask);
        figures_.mappedMs.push_back(microsSince(start) / 1000);
    }
    ~Run() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        XCloseDisplay(display_);
    }

    void measure() {
        settle();
        type("secret");
        auto enter = pressReturn();
        // The keyboard is grabbed last, at the end of the lock.
        waitForFocus(NotifyGrab);
        double us = microsSince(enter);
        if (keyboardState() != AlreadyGrabbed || pointerState() != AlreadyGrabbed) {
            throw std::runtime_error("locked without both grabs");
        }
        figures_.lockUs.push_back(us);

        settle();
        figures_.cpuPercent.push_back(cpuPercentOver(10));

        std::vector<double> onTop;
        for (int i = 0; i < 21; ++i) onTop.push_back(backOnTopUs());
        figures_.onTopUs.push_back(median(onTop));

        type("secret");
        enter = pressReturn();
        // The keyboard is released last, at the end of the release.
        waitForFocus(NotifyUngrab);
        us = microsSince(enter);
        if (keyboardState() == AlreadyGrabbed || pointerState() == AlreadyGrabbed) {
            throw std::runtime_error("unlocked with a grab still held");
        }
        figures_.unlockUs.push_back(us);
        figures_.rssKb.push_back(statusKb("VmHWM:"));
        figures_.anonKb.push_back(statusKb("RssAnon:"));
    }

private:
    Window waitForMap() {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify) continue;
            XClassHint hint{};
            if (!XGetClassHint(display_, event.xmap.window, &hint)) continue;
            bool ours = std::strcmp(hint.res_name, "kestavo") == 0;
            XFree(hint.res_name);
            XFree(hint.res_class);
            if (ours) return event.xmap.window;
        }
    }

    // A keyboard grab or its release moves the focus to or from the grab
    // window, and the server reports it to anyone who listens there.
    void waitForFocus(int mode) {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == FocusIn && event.xfocus.window == window_ && event.xfocus.mode == mode) return;
        }
    }

    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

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

    // A grab stamped with a time before the last grab's can never be
    // taken: the server answers AlreadyGrabbed while another client holds
    // the device, GrabInvalidTime otherwise, and the bench never steals it.
    int keyboardState() { return XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, 1); }
    int pointerState() {
        return XGrabPointer(display_, root_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, 1);
    }

    // From the map of an override-redirect window over the lock to the
    // server's report that the lock was restacked above it.
    double backOnTopUs() {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        Window cover = XCreateWindow(display_, root_, 300, 300, 200, 100, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect, &attributes);
        XSync(display_, False);
        auto start = Clock::now();
        XMapRaised(display_, cover);
        XFlush(display_);
        double us = 0;
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == window_) {
                us = microsSince(start);
                break;
            }
        }
        XDestroyWindow(display_, cover);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        return us;
    }

    // Time on a CPU from the scheduler's account, to the nanosecond.
    double cpuSeconds() { return cpuSecondsOf(pid_); }

    double cpuPercentOver(int seconds) {
        double before = cpuSeconds();
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        double elapsed = microsSince(start) / 1e6;
        return (cpuSeconds() - before) / elapsed * 100;
    }

    double statusKb(const std::string& field) {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
        }
        return 0;
    }

    Figures& figures_;
    Display* display_;
    Window root_;
    Window window_ = 0;
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: x11_bench KESTAVO [RUNS]\n", stderr);
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        VirtualDisplay display;
        Figures figures;
        for (int i = 0; i < runs; ++i) {
            Run run(argv[1], figures);
            run.measure();
            std::fprintf(stderr, "run %d of %d done\n", i + 1, runs);
        }
        std::printf("kestavo on Xvfb %s, medians of %d runs\n", display.name().c_str(), runs);
        std::printf("  start to panel mapped        %8.2f ms   (goal <= 25 ms)\n", median(figures.mappedMs));
        std::printf("  Enter to both grabs held     %8.1f us   (goal <= 1000 us)\n", median(figures.lockUs));
        std::printf("  CPU, 10 s locked and idle    %8.3f %%    (goal <= 0.1 %% of one core)\n",
                    median(figures.cpuPercent));
        std::printf("    floor: waking every 15 ms  %8.3f %%\n", wakeupFloorPercent(5));
        std::printf("  peak RSS                     %8.1f MB   (goal <= 10 MB)\n", median(figures.rssKb) / 1024);
        std::printf("    of which anonymous         %8.1f MB\n", median(figures.anonKb) / 1024);
        std::printf("  back on top after a raise    %8.1f us   (goal <= 300 us)\n", median(figures.onTopUs));
        std::printf("  Enter to both grabs released %8.1f us   (goal <= 1000 us)\n", median(figures.unlockUs));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
