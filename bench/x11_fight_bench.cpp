// How the locked kestavo holds the top of the stack against other clients
// on a private Xvfb: the time back on top after a raise every 200 ms, the
// share of time a rival that raises itself at 100 Hz and at 1000 Hz lies
// above, and the CPU of a fight with a rival that raises itself again
// whenever the panel comes above it (as two panels did, before one
// kestavo per display).
// Usage: x11_fight_bench KESTAVO [SECONDS]
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "bench/x11_bench_support.h"

namespace {

using namespace kestavo::bench;

Window mapRival(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 300, 300, 200, 100, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

// A restack of the panel's window is its raise back above the rival.
void waitForRestack(Display* display, Window panel) {
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == panel && event.xconfigure.event == panel) return;
    }
}

std::vector<double> backOnTopUs(Display* display, Panel& panel, int raises) {
    Window rival = mapRival(display);
    waitForRestack(display, panel.window());
    std::vector<double> us;
    for (int i = 0; i < raises; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        drain(display);
        auto start = Clock::now();
        XRaiseWindow(display, rival);
        XFlush(display);
        waitForRestack(display, panel.window());
        us.push_back(microsSince(start));
    }
    XDestroyWindow(display, rival);
    XSync(display, False);
    return us;
}

// A child with a connection of its own raises its window every `periodUs`.
pid_t startRival(int periodUs, Window& window) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = forkChild();
    if (pid == 0) {
        Display* display = XOpenDisplay(nullptr);
        Window mine = mapRival(display);
        if (write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) _exit(1);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (;;) {
            next.tv_nsec += periodUs * 1000L;
            while (next.tv_nsec >= 1'000'000'000L) {
                next.tv_nsec -= 1'000'000'000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            XRaiseWindow(display, mine);
            XFlush(display);
        }
    }
    close(fds[1]);
    if (read(fds[0], &window, sizeof window) != static_cast<ssize_t>(sizeof window)) throw std::runtime_error("rival");
    close(fds[0]);
    return pid;
}

// A child that raises its window again at every restack that leaves it
// below another: it never lets the panel rest on top.
pid_t startFighter() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = forkChild();
    if (pid == 0) {
        Display* display = XOpenDisplay(nullptr);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        Window mine = mapRival(display);
        if (write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) _exit(1);
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window != mine) {
                XRaiseWindow(display, mine);
                XFlush(display);
            }
        }
    }
    close(fds[1]);
    Window window = None;
    if (read(fds[0], &window, sizeof window) != static_cast<ssize_t>(sizeof window)) throw std::runtime_error("fighter");
    close(fds[0]);
    return pid;
}

struct Share {
    double above = 0;   // share of time the rival lay above, in per cent
    double cpu = 0;     // the panel's CPU meanwhile, in per cent of one core
};

// Follows the restacks of the two windows as the server reports them: each
// is a raise to the top, so the last one raised lies above.
Share rivalAbove(Display* display, Panel& panel, int periodUs, double seconds) {
    Window rival = None;
    pid_t pid = startRival(periodUs, rival);
    SchedStat before = schedStatOf(panel.pid());
    auto start = Clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    bool rivalOnTop = false;
    auto since = start;
    double aboveUs = 0;
    while (Clock::now() < end) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ConfigureNotify || event.xconfigure.event != DefaultRootWindow(display)) continue;
        auto now = Clock::now();
        if (event.xconfigure.window == rival && !rivalOnTop) {
            rivalOnTop = true;
            since = now;
        } else if (event.xconfigure.window == panel.window() && rivalOnTop) {
            rivalOnTop = false;
            aboveUs += std::chrono::duration<double, std::micro>(now - since).count();
        }
    }
    double elapsedUs = microsSince(start);
    if (rivalOnTop) aboveUs += microsSince(since);
    SchedStat after = schedStatOf(panel.pid());
    stop(pid);
    drain(display);
    return {aboveUs / elapsedUs * 100, (after.cpuSeconds - before.cpuSeconds) / (elapsedUs / 1e6) * 100};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: x11_fight_bench KESTAVO [SECONDS]\n", stderr);
        return 2;
    }
    double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5;
    try {
        VirtualDisplay virtualDisplay;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        std::vector<double> onTop;
        Share at100;
        Share at1000;
        {
            Panel panel(display, argv[1]);
            Panel::settle();
            panel.lock("secret");
            onTop = backOnTopUs(display, panel, 50);
            at100 = rivalAbove(display, panel, 10'000, seconds);
            at1000 = rivalAbove(display, panel, 1'000, seconds);
        }
        drain(display);
        double fightCpu[2] = {};
        {
            Panel panel(display, argv[1]);
            Panel::settle();
            panel.lock("secret");
            pid_t fighter = startFighter();
            SchedStat before[2] = {schedStatOf(panel.pid()), schedStatOf(fighter)};
            auto start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            double elapsed = microsSince(start) / 1e6;
            SchedStat after[2] = {schedStatOf(panel.pid()), schedStatOf(fighter)};
            for (int i = 0; i < 2; ++i) fightCpu[i] = (after[i].cpuSeconds - before[i].cpuSeconds) / elapsed * 100;
            stop(fighter);
        }
        XCloseDisplay(display);
        std::printf("kestavo on Xvfb %s, locked, %.0f s per rival\n", virtualDisplay.name().c_str(), seconds);
        std::printf("  back on top after a raise every 200 ms, median %7.3f ms   (goal <= 0.3 ms)\n",
                    median(onTop) / 1000);
        std::printf("  the same, 95th percentile                      %7.3f ms   (goal <= 1 ms)\n",
                    percentile(onTop, 0.95) / 1000);
        std::printf("  a rival raising at 100 Hz lies above           %7.2f %%    (goal <= 1 %%), panel CPU %.2f %%\n",
                    at100.above, at100.cpu);
        std::printf("  a rival raising at 1000 Hz lies above          %7.2f %%    (as low as can be), panel CPU %.2f %%\n",
                    at1000.above, at1000.cpu);
        std::printf("  a fight with a rival that raises at every restack, CPU of the panel %.2f %% (goal <= 5 %%"
                    " of one core), of the rival %.2f %%\n",
                    fightCpu[0], fightCpu[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_fight_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
