// Figures of the real kestavo binary under a private headless sway with
// two outputs, medians over several runs: on the host's sway 1.7 (layer
// shell and the input inhibitor), and on sway 1.10 from the Debian 13 root
// (the session lock) side by side with swaylock from the same root: start
// or Enter to every output covered, Enter to input withheld, wake-ups and
// CPU while locked and idle, and memory. Usage: wayland_bench KESTAVO [RUNS]
//
// A window of the bench's own lies under the panel: the compositor takes
// the pointer from it the moment the lock holds. Screen contents come from
// grim, which sees a frame at the output's refresh (60 Hz headless), so
// "covered" figures carry up to 17 ms of it, the same for both lockers.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dirty_breakdown.h"
#include "bench/process_support.h"
#include "bench/wayland_bench_session.h"

namespace {

using namespace kestavo::bench;
constexpr std::uint32_t kKestavoGrey = 0x7C7D7E;
// swaylock's colour as its user would write Kestavo's grey.
constexpr const char* kSwaylockColour = "7e7d7c";
constexpr std::uint32_t kSwaylockGrey = 0x7E7D7C;

// A figure of /proc/PID/smaps_rollup, in kB: the process's share of what
// it maps (Pss) and its private dirty pages.
double smapsKb(pid_t pid, const std::string& field) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
    }
    return 0;
}

template <class Condition>
double waitFor(Clock::time_point start, Condition done, const char* what) {
    while (!done()) {
        if (msSince(start) > 10'000) throw std::runtime_error(std::string("timed out waiting for ") + what);
    }
    return msSince(start);
}

struct Figures {
    std::vector<double> shownMs, withheldMs, coveredMs, cpuPercent, wakeupsPerS, pssKb, pssFileKb, pssAnonKb, dirtyKb,
        rssKb, wtypeMs;
    // Where the private dirty pages lie.
    std::vector<double> heapKb, stackKb, anonymousKb, sharedMemoryKb, filesKb, filesDirty;
};

// Ten seconds locked and idle: what the scheduler counted, and memory.
void idleAndMemory(pid_t pid, Figures& figures) {
    sleepMs(500);
    SchedStat before = schedStatOf(pid);
    auto idle = Clock::now();
    sleepMs(10'000);
    SchedStat after = schedStatOf(pid);
    double seconds = msSince(idle) / 1000;
    figures.cpuPercent.push_back((after.cpuSeconds - before.cpuSeconds) / seconds * 100);
    figures.wakeupsPerS.push_back((after.runs - before.runs) / seconds);
    figures.pssKb.push_back(smapsKb(pid, "Pss:"));
    figures.pssFileKb.push_back(smapsKb(pid, "Pss_File:"));
    figures.pssAnonKb.push_back(smapsKb(pid, "Pss_Anon:"));
    figures.dirtyKb.push_back(smapsKb(pid, "Private_Dirty:"));
    DirtyBreakdown dirty = dirtyBreakdownOf(pid);
    figures.heapKb.push_back(dirty.heapKb);
    figures.stackKb.push_back(dirty.stackKb);
    figures.anonymousKb.push_back(dirty.anonymousKb);
    figures.sharedMemoryKb.push_back(dirty.sharedMemoryKb);
    figures.filesKb.push_back(dirty.filesKb);
    figures.filesDirty.push_back(dirty.filesDirty);
}

// The private dirty pages by where they lie, medians of each.
void dirtyLines(const Figures& figures) {
    std::printf("    heap %.0f, stack %.0f, other anonymous %.0f, shared memory (pixels) %.0f kB\n",
                median(figures.heapKb), median(figures.stackKb), median(figures.anonymousKb),
                median(figures.sharedMemoryKb));
    std::printf("    libraries and other files %.0f kB, in %.0f of them\n", median(figures.filesKb),
                median(figures.filesDirty));
}

void measureKestavo(const std::string& binary, Client& client, bool clickFirst, Figures& figures) {
    client.movePointer(20, 20);
    client.dispatch(50);
    auto start = Clock::now();
    pid_t pid = spawn({binary, "--backend", "wayland"}, true);
    figures.shownMs.push_back(waitFor(start, [&] { return pixel(kPanelX + 140, kPanelY + 100) != Client::kColour; },
                                      "the panel"));
    sleepMs(300);
    // sway 1.10 takes the keyboard from a new panel when a window had it.
    if (clickFirst) client.click(kPanelX + 30, kPanelY + 100);
    client.movePointer(20, 20);
    runToEnd({"wtype", "secret"});
    client.dispatch(50);
    if (!client.pointerInside()) throw std::runtime_error("the pointer is not over the bench's window");
    start = Clock::now();
    pid_t enter = spawn({"wtype", "-k", "Return"}, true);
    figures.withheldMs.push_back(waitFor(start, [&] {
        client.dispatch(1);
        return !client.pointerInside();
    }, "input withheld"));
    figures.coveredMs.push_back(waitFor(start, [&] { return everyOutputShows(kKestavoGrey); }, "the cover"));
    reap(enter);
    idleAndMemory(pid, figures);
    runToEnd({"wtype", "secret"});
    runToEnd({"wtype", "-k", "Return"});
    waitFor(Clock::now(), [&] { return pixel(10, 10) != kKestavoGrey; }, "the unlock");
    figures.rssKb.push_back(statusKb(pid, "VmHWM:"));
    stop(pid);
    // What wtype alone takes to start and send one key, which the Enter
    // figures include.
    start = Clock::now();
    runToEnd({"wtype", "-k", "Shift_L"});
    figures.wtypeMs.push_back(msSince(start));
}

// bubblewrap's report names the sandbox's first process; the command it
// runs is that one's child.
pid_t commandPid(const std::string& info) {
    for (int i = 0; i < 1000; ++i) {
        std::ifstream file(info);
        std::stringstream text;
        text << file.rdbuf();
        std::string all = text.str();
        std::size_t at = all.find("\"child-pid\":");
        if (at != std::string::npos) {
            std::vector<pid_t> command = childrenOf(std::atoi(all.c_str() + at + 12));
            if (!command.empty()) return command.front();
        }
        sleepMs(5);
    }
    throw std::runtime_error("bwrap named no child");
}

// swaylock from the root, its start timed to every output covered; it
// unlocks on SIGUSR1.
void measureSwaylock(const Compositor& compositor, Figures& figures) {
    std::string info = compositor.runtime() + "/../swaylock.info";
    std::vector<std::string> args = compositor.inRoot({"--bind", compositor.runtime(), compositor.runtime(),
                                                       "--info-fd", "3"});
    args.insert(args.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=/tmp", "XDG_RUNTIME_DIR=" + compositor.runtime(),
                             "WAYLAND_DISPLAY=" + std::string(std::getenv("WAYLAND_DISPLAY")), "swaylock", "-c",
                             kSwaylockColour});
    auto start = Clock::now();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t bwrap = forkChild();
    if (bwrap == 0) {
        // bwrap writes the pid of what it started to descriptor 3.
        int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 3);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    figures.coveredMs.push_back(waitFor(start, [&] { return everyOutputShows(kSwaylockGrey); }, "swaylock's cover"));
    pid_t swaylock = commandPid(info);
    idleAndMemory(swaylock, figures);
    kill(swaylock, SIGUSR1);
    waitFor(Clock::now(), [&] { return pixel(10, 10) != kSwaylockGrey; }, "swaylock's unlock");
    reap(bwrap);
}

// What bubblewrap itself takes to start a program from the root.
double bwrapMs(const Compositor& compositor) {
    std::vector<std::string> args = compositor.inRoot({});
    args.emplace_back("true");
    auto start = Clock::now();
    runToEnd(args);
    return msSince(start);
}

std::optional<std::string> debian13Root() {
    FILE* pipe = popen("bash " KESTAVO_SOURCE_DIR "/scripts/debian_root.sh 13 --find 2>/dev/null", "r");
    if (pipe == nullptr) return std::nullopt;
    char path[4096] = {};
    bool found = std::fgets(path, sizeof path, pipe) != nullptr;
    if (pclose(pipe) != 0 || !found) return std::nullopt;
    std::string root = path;
    while (!root.empty() && root.back() == '\n') root.pop_back();
    return root;
}

void line(const char* what, double kestavo, double swaylock, const char* unit, int precision) {
    std::printf("  %-34s %10.*f %s %10.*f %s\n", what, precision, kestavo, unit, precision, swaylock, unit);
}

void hostFigures(const std::string& binary, int runs) {
    Compositor compositor("");
    Client client;
    pid_t keyboard = spawn({"wtype", "-s", "3600000"}, true);
    sleepMs(200);
    Figures kestavo;
    for (int i = 0; i < runs; ++i) {
        measureKestavo(binary, client, false, kestavo);
        std::fprintf(stderr, "sway 1.7: run %d of %d done\n", i + 1, runs);
    }
    stop(keyboard);
    std::printf("kestavo under the host's headless sway 1.7, two outputs of %dx%d, medians of %d runs\n", kOutputW,
                kOutputH, runs);
    std::printf("  start to panel on screen           %10.1f ms\n", median(kestavo.shownMs));
    std::printf("  Enter to input withheld            %10.1f ms\n", median(kestavo.withheldMs));
    std::printf("  Enter to every output covered      %10.1f ms\n", median(kestavo.coveredMs));
    std::printf("    (both from wtype's start, which alone takes %.1f ms)\n", median(kestavo.wtypeMs));
    std::printf("  wake-ups, 10 s locked and idle     %10.2f /s\n", median(kestavo.wakeupsPerS));
    std::printf("  CPU, the same 10 s                 %10.3f %%\n", median(kestavo.cpuPercent));
    std::printf("  PSS, locked                        %10.1f MB\n", median(kestavo.pssKb) / 1024);
    std::printf("    of which files (libraries, fonts)%10.1f MB, anonymous %.1f MB\n", median(kestavo.pssFileKb) / 1024,
                median(kestavo.pssAnonKb) / 1024);
    std::printf("  private dirty, locked              %10.0f kB\n", median(kestavo.dirtyKb));
    dirtyLines(kestavo);
    std::printf("  peak RSS                           %10.1f MB\n\n", median(kestavo.rssKb) / 1024);
}

void rootFigures(const std::string& binary, const std::string& root, int runs) {
    Compositor compositor(root);
    Client client;
    pid_t keyboard = spawn({"wtype", "-s", "3600000"}, true);
    sleepMs(200);
    Figures kestavo;
    Figures swaylock;
    std::vector<double> bwrap;
    for (int i = 0; i < runs; ++i) {
        measureKestavo(binary, client, true, kestavo);
        measureSwaylock(compositor, swaylock);
        bwrap.push_back(bwrapMs(compositor));
        std::fprintf(stderr, "sway 1.10: run %d of %d done\n", i + 1, runs);
    }
    stop(keyboard);
    std::printf("sway 1.10 from the Debian 13 root, headless, two outputs of %dx%d, medians of %d runs\n", kOutputW,
                kOutputH, runs);
    std::printf("  %-34s %13s %13s\n", "", "kestavo", "swaylock");
    line("Enter (kestavo), start (swaylock)", median(kestavo.coveredMs), median(swaylock.coveredMs), "ms", 1);
    std::printf("    to every output covered          (swaylock's start includes bwrap's, %.1f ms)\n",
                median(bwrap));
    std::printf("  (swaylock's libraries come from the root, as sway 1.10's do, and share their pages with it;\n"
                "   kestavo's come from the host, where nothing else maps them)\n");
    std::printf("  %-34s %10.1f ms\n", "Enter to input withheld", median(kestavo.withheldMs));
    std::printf("    (Enter from wtype's start, which alone takes %.1f ms)\n", median(kestavo.wtypeMs));
    line("wake-ups, 10 s locked and idle", median(kestavo.wakeupsPerS), median(swaylock.wakeupsPerS), "/s", 2);
    line("CPU, the same 10 s", median(kestavo.cpuPercent), median(swaylock.cpuPercent), "% ", 3);
    line("PSS, locked", median(kestavo.pssKb) / 1024, median(swaylock.pssKb) / 1024, "MB", 1);
    line("  of which files (libraries, fonts)", median(kestavo.pssFileKb) / 1024, median(swaylock.pssFileKb) / 1024,
         "MB", 1);
    line("  of which anonymous", median(kestavo.pssAnonKb) / 1024, median(swaylock.pssAnonKb) / 1024, "MB", 1);
    line("private dirty, locked", median(kestavo.dirtyKb), median(swaylock.dirtyKb), "kB", 0);
    std::printf("  kestavo's:\n");
    dirtyLines(kestavo);
    std::printf("  swaylock's:\n");
    dirtyLines(swaylock);
    std::printf("  %-34s %10.1f ms\n", "kestavo: start to panel on screen", median(kestavo.shownMs));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: wayland_bench KESTAVO [RUNS]\n", stderr);
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    writeBack(argv[1]);
    try {
        hostFigures(argv[1], runs);
        std::optional<std::string> root = debian13Root();
        if (!root) {
            std::puts("no Debian 13 root (bash scripts/debian_root.sh 13 makes it): no sway 1.10 figures");
            return 0;
        }
        rootFigures(argv[1], *root, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wayland_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
