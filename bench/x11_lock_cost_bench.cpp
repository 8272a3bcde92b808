// What one lock costs, seen from outside, for several kestavo binaries on
// one private 1280x1024 Xvfb, taking turns run by run, with i3lock beside:
// - Enter to both grabs: from spawning `xdotool key Return` until another
//   client's grabs of the keyboard and of the pointer both answer
//   AlreadyGrabbed;
// - key at the server to both grabs: from the moment a client of ours that
//   listens on the panel's window receives the key press, which the server
//   sends it together with the panel, to the same end;
// - bytes written to the X server from the key press until the lock is
//   quiet, counted on a relay between a second start of the binary and the
//   server (the relay slows round trips, so the times come from the first);
// - memory of the locked panel a second after the lock (smaps_rollup), of
//   `i3lock -n -c 7e7d7c` locked on the same display, and of a program that
//   only links the libraries of the X11 panel's program, kestavo-x11;
// - memory of the locked panel once a wrong password, the about box (F1,
//   then Enter) and a hover on the close button have come and gone, and of
//   i3lock locked, each alone on a fresh Xvfb, taking turns.
// Usage: x11_lock_cost_bench RUNS KESTAVO...
#include <X11/extensions/Xcomposite.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/x11_bench_support.h"
#include "bench/x11_wire_counter.h"

namespace {

using namespace kestavo::bench;

constexpr auto kQuiet = std::chrono::seconds(1);

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures {
    std::vector<double> mappedMs, enterMs, keyMs, writtenBytes, requests, putImageBytes, afterKeyMs;
    std::vector<MemoryUse> memory;
    std::vector<MemoryUse> usedMemory;  // after use, on a fresh Xvfb
};

// Receives, on a connection and a thread of its own, the next key press
// the server delivers to a window, and notes when it came.
class KeyWatch {
public:
    explicit KeyWatch(Window window) : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) throw std::runtime_error("cannot open the display");
        XSelectInput(display_, window, KeyPressMask);
        XSync(display_, False);
        thread_ = std::thread([this] {
            runAheadOfOrdinaryThreads();
            at_ = waitForKeyPress();
        });
    }
    ~KeyWatch() {
        if (thread_.joinable()) thread_.join();
        XCloseDisplay(display_);
    }
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    Clock::time_point at() {
        thread_.join();
        if (at_ == Clock::time_point{}) throw std::runtime_error("no key press reached the panel");
        return at_;
    }

private:
    Clock::time_point waitForKeyPress() {
        bool pressed = waitForEvent(display_, 10000, [](const XEvent& event) { return event.type == KeyPress; });
        return pressed ? Clock::now() : Clock::time_point{};
    }

    Display* display_;
    std::thread thread_;
    Clock::time_point at_{};
};

// The panel up, focused, settled and the password typed, ready for Enter.
void typePassword(Panel& panel) {
    panel.waitForInputFocus();
    Panel::settle();
    panel.type("secret");
}

void timeLock(Display* display, const std::string& binary, Figures& figures) {
    Panel panel(display, binary);
    figures.mappedMs.push_back(msSince(panel.started()));
    typePassword(panel);
    KeyWatch key(panel.window());
    auto enter = Clock::now();
    pid_t xdotool = spawn({"xdotool", "key", "Return"}, true);
    auto grabs = waitForBothGrabs(display);
    figures.enterMs.push_back(msBetween(enter, grabs));
    figures.keyMs.push_back(msBetween(key.at(), grabs));
    reap(xdotool);
    std::this_thread::sleep_for(kQuiet);
    figures.memory.push_back(memoryOf(panel.pid()));
}

void countLock(Display* display, WireCounter& relay, const std::string& binary, Figures& figures) {
    Panel panel(display, {"env", "DISPLAY=" + relay.display(), binary});
    typePassword(panel);
    relay.arm();
    pid_t xdotool = spawn({"xdotool", "key", "Return"}, true);
    waitForBothGrabs(display);
    reap(xdotool);
    std::this_thread::sleep_for(kQuiet);
    WireCounter::Count count = relay.count();
    if (!count.keySeen) throw std::runtime_error("the relay saw no key press");
    figures.writtenBytes.push_back(static_cast<double>(count.bytes));
    figures.requests.push_back(static_cast<double>(count.requests));
    figures.putImageBytes.push_back(static_cast<double>(count.putImageBytes));
    figures.afterKeyMs.push_back(count.bytes == 0 ? 0 : msBetween(count.keyAt, count.lastByteAt));
}

// Windows under `window` (the root at first) whose name is `name`: the
// panel, and its about box while it shows.
int windowsNamed(Display* display, Window window, const char* name) {
    int count = 0;
    char* own = nullptr;
    if (XFetchName(display, window, &own) != 0 && own != nullptr) {
        count += std::strcmp(own, name) == 0 ? 1 : 0;
        XFree(own);
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n) != 0) {
        for (unsigned int i = 0; i < n; ++i) count += windowsNamed(display, children[i], name);
        if (children != nullptr) XFree(children);
    }
    return count;
}

// Those under the root, and under the compositor's overlay, where the
// lock's shield keeps the about box while it covers the screen.
int kestavoWindows(Display* display) {
    Window root = DefaultRootWindow(display);
    int count = windowsNamed(display, root, "Kestavo");
    int event = 0;
    int error = 0;
    if (XCompositeQueryExtension(display, &event, &error)) {
        count += windowsNamed(display, XCompositeGetOverlayWindow(display, root), "Kestavo");
        XCompositeReleaseOverlayWindow(display, root);
    }
    return count;
}

void waitForWindowsNamed(Display* display, int count) {
    for (auto start = Clock::now(); kestavoWindows(display) != count;) {
        if (msSince(start) > 10000) throw std::runtime_error("the about box did not come and go");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The panel locked on a fresh display of its own, once a wrong password's
// blink, the about box and the close button's hover (its face and its tip)
// have shown: what the lock keeps of them.
void measureUsedLock(const std::string& binary, Figures& figures) {
    VirtualDisplay fresh("1280x1024");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("cannot open the fresh display");
    {
        Panel panel(display, binary);
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(display, panel.window(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
        typePassword(panel);
        panel.pressReturn();
        waitForBothGrabs(display);
        Panel::settle();
        panel.type("wrong");
        panel.pressReturn();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the red message blinks and goes
        panel.key(XK_F1);
        XFlush(display);
        waitForWindowsNamed(display, 2);
        Panel::settle();
        panel.pressReturn();
        waitForWindowsNamed(display, 1);
        XTestFakeMotionEvent(display, -1, x + 273, y + 12, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(kQuiet);  // the hover face and the tip show
        figures.usedMemory.push_back(memoryOf(panel.pid()));
    }
    XCloseDisplay(display);
}

void measureI3lockAlone(Figures& figures) {
    VirtualDisplay fresh("1280x1024");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("cannot open the fresh display");
    pid_t pid = spawn({"i3lock", "-n", "-c", "7e7d7c"}, true);
    waitForBothGrabs(display);
    std::this_thread::sleep_for(kQuiet);
    figures.usedMemory.push_back(memoryOf(pid));
    for (pid_t child : childrenOf(pid)) kill(child, SIGKILL);
    stop(pid);
    XCloseDisplay(display);
}

// i3lock forks a child that keeps its window raised; `both` counts it too.
void measureI3lock(Display* display, Figures& main, Figures& both) {
    pid_t pid = spawn({"i3lock", "-n", "-c", "7e7d7c"}, true);
    waitForBothGrabs(display);
    std::this_thread::sleep_for(kQuiet);
    MemoryUse memory = memoryOf(pid);
    main.memory.push_back(memory);
    std::vector<pid_t> children = childrenOf(pid);
    for (pid_t child : children) memory += memoryOf(child);
    both.memory.push_back(memory);
    for (pid_t child : children) kill(child, SIGKILL);
    stop(pid);
}

void measureFloor(const std::string& floor, Figures& figures) {
    pid_t pid = spawn({floor});
    std::this_thread::sleep_for(kQuiet);
    figures.memory.push_back(memoryOf(pid));
    stop(pid);
}

bool installed(const char* program) {
    pid_t pid = spawn({"sh", "-c", std::string("command -v ") + program}, true);
    int status = reap(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<double> field(const std::vector<MemoryUse>& memory, double MemoryUse::*kb) {
    std::vector<double> values;
    for (const MemoryUse& m : memory) values.push_back(m.*kb);
    return values;
}

// `share` 0.5 prints the medians, 0 the least values.
void printRow(const char* name, const std::vector<Figures>& all, std::vector<double> Figures::*values,
              const char* format, double share = 0.5) {
    std::printf("  %-40s", name);
    for (const Figures& f : all) std::printf(format, percentile(f.*values, share));
    std::printf("\n");
}

void printMemoryRow(const char* name, const std::vector<Figures>& all, double MemoryUse::*kb) {
    std::printf("  %-40s", name);
    for (const Figures& f : all) std::printf("%12.0f", median(field(f.memory, kb)));
    std::printf("\n");
}

void printMemory(const char* name, const Figures& f) {
    std::printf("  %-40s%12.0f%12.0f%12.0f\n", name, median(field(f.memory, &MemoryUse::pssKb)),
                median(field(f.memory, &MemoryUse::privateDirtyKb)), median(field(f.memory, &MemoryUse::rssKb)));
}

void printUsedMemory(const char* name, const std::vector<MemoryUse>& memory) {
    std::printf("  %-36s%10.0f%10.0f%10.0f%10.0f\n", name, median(field(memory, &MemoryUse::pssKb)),
                median(field(memory, &MemoryUse::privateDirtyKb)), median(field(memory, &MemoryUse::anonymousKb)),
                median(field(memory, &MemoryUse::rssKb)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: x11_lock_cost_bench RUNS KESTAVO...\n", stderr);
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::string> binaries(argv + 2, argv + argc);
    std::string floor = (std::filesystem::path(argv[0]).parent_path() / "library_floor").string();
    for (const std::string& binary : binaries) writeBack(binary);
    writeBack(floor);
    bool withI3lock = installed("i3lock");
    try {
        XInitThreads();
        // The bench's own threads note the key press and the grabs the
        // moment they see them; on a loaded machine an ordinary thread can
        // wait milliseconds for a processor after the event has come.
        bool ahead = runAheadOfOrdinaryThreads();
        // A binary just built is still dirty in the page cache, and would
        // count as private dirty memory of the process that maps it.
        sync();
        std::string loadBefore = loadAverage();
        VirtualDisplay virtualDisplay("1280x1024");
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        WireCounter relay("/tmp/.X11-unix/X" + virtualDisplay.name().substr(1));
        std::vector<Figures> figures(binaries.size());
        Figures i3lock, i3lockBoth, linkedOnly;
        for (int run = 0; run < runs; ++run) {
            for (std::size_t b = 0; b < binaries.size(); ++b) {
                timeLock(display, binaries[b], figures[b]);
                drain(display);
                countLock(display, relay, binaries[b], figures[b]);
                drain(display);
            }
            if (withI3lock) measureI3lock(display, i3lock, i3lockBoth);
            measureFloor(floor, linkedOnly);
            std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
        }
        XCloseDisplay(display);
        for (int run = 0; run < runs; ++run) {
            for (std::size_t b = 0; b < binaries.size(); ++b) measureUsedLock(binaries[b], figures[b]);
            if (withI3lock) measureI3lockAlone(i3lock);
            std::fprintf(stderr, "fresh displays: run %d of %d done\n", run + 1, runs);
        }

        std::printf("One lock on Xvfb %s at 1280x1024, medians of %d runs, binaries taking turns\n",
                    virtualDisplay.name().c_str(), runs);
        std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(), loadAverage().c_str());
        if (!ahead) std::printf("the bench's threads ran at ordinary priority: under load its times come late\n");
        for (std::size_t b = 0; b < binaries.size(); ++b) std::printf("  [%zu] %s\n", b + 1, binaries[b].c_str());
        std::printf("  %-40s", "");
        for (std::size_t b = 0; b < binaries.size(); ++b) std::printf("%9s[%zu]", "", b + 1);
        std::printf("\n");
        printRow("start to panel mapped, ms", figures, &Figures::mappedMs, "%12.2f");
        printRow("Enter (xdotool spawned) to grabs, ms", figures, &Figures::enterMs, "%12.2f");
        printRow("  the fastest", figures, &Figures::enterMs, "%12.2f", 0);
        printRow("key at the server to grabs, ms", figures, &Figures::keyMs, "%12.3f");
        printRow("  the fastest", figures, &Figures::keyMs, "%12.3f", 0);
        printRow("written to the server per lock, bytes", figures, &Figures::writtenBytes, "%12.0f");
        printRow("  requests", figures, &Figures::requests, "%12.0f");
        printRow("  of which PutImage, bytes", figures, &Figures::putImageBytes, "%12.0f");
        printRow("  key to the last byte (relayed), ms", figures, &Figures::afterKeyMs, "%12.2f");
        printMemoryRow("locked: PSS, kB", figures, &MemoryUse::pssKb);
        printMemoryRow("locked: private dirty, kB", figures, &MemoryUse::privateDirtyKb);
        printMemoryRow("locked: RSS, kB", figures, &MemoryUse::rssKb);
        std::printf("beside, on the same display           %12s%12s%12s\n", "PSS, kB", "pr. dirty", "RSS, kB");
        if (withI3lock) {
            printMemory("i3lock -n -c 7e7d7c, locked", i3lock);
            printMemory("  with its child that raises it", i3lockBoth);
        } else {
            std::printf("  i3lock is not installed\n");
        }
        printMemory("kestavo's libraries alone", linkedOnly);
        std::printf("locked after a wrong password, the about box and a hover, each alone on a fresh Xvfb\n");
        std::printf("  %-36s%10s%10s%10s%10s\n", "", "PSS, kB", "pr. dirty", "anon, kB", "RSS, kB");
        for (std::size_t b = 0; b < binaries.size(); ++b) {
            printUsedMemory(("[" + std::to_string(b + 1) + "]").c_str(), figures[b].usedMemory);
        }
        if (withI3lock) printUsedMemory("i3lock -n -c 7e7d7c, locked", i3lock.usedMemory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_lock_cost_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
