// Figures of the real kestavo binary on a private Xvfb, medians over
// several runs: start to mapped, Enter to both grabs held, wake-ups and CPU
// while locked and idle, peak RSS, and Enter to both grabs released.
// Usage: x11_bench KESTAVO [RUNS]
#include <cstdio>
#include <cstdlib>

#include "bench/x11_bench_support.h"

namespace {

using namespace kestavo::bench;

struct Figures {
    std::vector<double> mappedMs, lockUs, cpuPercent, wakeups, rssKb, anonKb, unlockUs;
};

void measure(Display* display, const std::string& binary, Figures& figures) {
    Panel panel(display, binary);
    figures.mappedMs.push_back(microsSince(panel.started()) / 1000);
    Panel::settle();
    panel.type("secret");
    auto enter = panel.pressReturn();
    // The keyboard is grabbed first, then the pointer, each a round trip of
    // the panel's: the lock holds once both answer AlreadyGrabbed.
    panel.waitForFocus(NotifyGrab);
    waitForBothGrabs(display);
    figures.lockUs.push_back(microsSince(enter));

    Panel::settle();
    auto [cpu, wakeups] = panel.cpuAndWakeupsOver(10);
    figures.cpuPercent.push_back(cpu);
    figures.wakeups.push_back(wakeups);

    panel.type("secret");
    enter = panel.pressReturn();
    // The keyboard is released last, at the end of the release.
    panel.waitForFocus(NotifyUngrab);
    double us = microsSince(enter);
    if (panel.keyboardState() == AlreadyGrabbed || panel.pointerState() == AlreadyGrabbed) {
        throw std::runtime_error("unlocked with a grab still held");
    }
    figures.unlockUs.push_back(us);
    figures.rssKb.push_back(statusKb(panel.pid(), "VmHWM:"));
    figures.anonKb.push_back(statusKb(panel.pid(), "RssAnon:"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: x11_bench KESTAVO [RUNS]\n", stderr);
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        VirtualDisplay virtualDisplay;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        Figures figures;
        for (int i = 0; i < runs; ++i) {
            measure(display, argv[1], figures);
            drain(display);
            std::fprintf(stderr, "run %d of %d done\n", i + 1, runs);
        }
        XCloseDisplay(display);
        std::printf("kestavo on Xvfb %s, medians of %d runs\n", virtualDisplay.name().c_str(), runs);
        std::printf("  start to panel mapped        %8.2f ms   (goal <= 25 ms)\n", median(figures.mappedMs));
        std::printf("  Enter to both grabs held     %8.1f us   (goal <= 1000 us)\n", median(figures.lockUs));
        std::printf("  wake-ups, 10 s locked, idle  %8.2f /s   (goal 0)\n", median(figures.wakeups));
        std::printf("  CPU, the same 10 s           %8.4f %%    (goal <= 0.01 %% of one core)\n",
                    median(figures.cpuPercent));
        std::printf("  peak RSS                     %8.1f MB   (goal <= 10 MB)\n", median(figures.rssKb) / 1024);
        std::printf("    of which anonymous         %8.1f MB\n", median(figures.anonKb) / 1024);
        std::printf("  Enter to both grabs released %8.1f us   (goal <= 1000 us)\n", median(figures.unlockUs));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
