// Another program that fights a locked panel for the desktop while it
// floods the panel with posted mouse moves: again and again it takes the
// foreground with a topmost window of its own and lifts the cursor's
// confinement, and it measures how long the lock takes to win both back.
//
//   kestavo_rival SECONDS [MOVES_PER_SECOND [PATIENCE_SECONDS]]
//
// Prints one line of figures: the moves posted and their rate, the fights,
// how many lifts of the confinement took, how many times the lock won the
// confinement and the foreground back, and the times it took (median and
// most, in milliseconds). A fight that the lock does not win within the
// patience (a minute unless given) counts as kept. The end-to-end test
// asserts the counts; the benchmark prints the times.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/win32/panel_window.h"

namespace {

using Clock = std::chrono::steady_clock;
// Between fights: the lock's heartbeat is a second, so fights this close
// show what events alone win back.
constexpr auto kBetweenFights = std::chrono::milliseconds(150);

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool sameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

RECT clip() {
    RECT now{};
    ::GetClipCursor(&now);
    return now;
}

// Serves what the system sends our window meanwhile, or whoever activates
// it waits for us.
void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

// Moves over the panel's bare body, posted at `perSecond` until `stop`.
void flood(HWND panel, POINT at, int perSecond, const std::atomic<bool>& stop, long& posted) {
    auto start = Clock::now();
    auto period = std::chrono::duration<double>(1.0 / perSecond);
    for (long n = 0; !stop; ++n) {
        auto due = start + std::chrono::duration_cast<Clock::duration>(period * n);
        while (Clock::now() < due) ::Sleep(0);
        ::PostMessageW(panel, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        posted = n + 1;
    }
}

struct Times {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double median() {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double most() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestavo_rival SECONDS [MOVES_PER_SECOND [PATIENCE_SECONDS]]\n");
        return 2;
    }
    double seconds = std::atof(argv[1]);
    int perSecond = argc > 2 ? std::atoi(argv[2]) : 1000;
    auto patience = std::chrono::duration<double>(argc > 3 ? std::atof(argv[3]) : 60.0);
    HWND panel = kestavo::testing::panelWindow();
    if (panel == nullptr) {
        std::printf("window=0\n");
        return 1;
    }
    const RECT confinement = clip();
    POINT body{confinement.left + 150, confinement.top + 130};
    HWND rival = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"kestavo rival", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                   nullptr, nullptr, nullptr, nullptr);

    std::atomic<bool> stop = false;
    long posted = 0;
    auto floodStart = Clock::now();
    std::thread flooding(flood, panel, body, perSecond, std::cref(stop), std::ref(posted));

    int fights = 0;
    int lifts = 0;
    int clipsBack = 0;
    int foregroundsBack = 0;
    Times clipTimes;
    Times foregroundTimes;
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        ++fights;
        auto start = Clock::now();
        ::SetForegroundWindow(rival);
        ::ClipCursor(nullptr);
        bool lifted = !sameRect(clip(), confinement);
        lifts += lifted ? 1 : 0;
        bool clipBack = !lifted;
        bool foregroundBack = false;
        while ((!clipBack || !foregroundBack) && Clock::now() - start < patience) {
            pump();
            if (!clipBack && sameRect(clip(), confinement)) {
                clipBack = true;
                clipTimes.add(msSince(start));
            }
            if (!foregroundBack && ::GetForegroundWindow() != rival) {
                foregroundBack = true;
                foregroundTimes.add(msSince(start));
            }
            ::Sleep(0);
        }
        clipsBack += clipBack && lifted ? 1 : 0;
        foregroundsBack += foregroundBack ? 1 : 0;
        auto next = Clock::now() + kBetweenFights;
        while (Clock::now() < next) {
            pump();
            ::Sleep(1);
        }
    }
    stop = true;
    flooding.join();
    double floodSeconds = msSince(floodStart) / 1000;
    std::printf("posted=%ld rate=%.0f fights=%d lifts=%d clipsback=%d clip_ms=%.1f/%.1f foregroundsback=%d "
                "foreground_ms=%.1f/%.1f kept=%d\n",
                posted, posted / floodSeconds, fights, lifts, clipsBack, clipTimes.median(), clipTimes.most(),
                foregroundsBack, foregroundTimes.median(), foregroundTimes.most(), fights - foregroundsBack);
    ::DestroyWindow(rival);
    return 0;
}
