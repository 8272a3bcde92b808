#pragma once

// What the benchmarks of the real program share, whatever its display:
// child processes, medians, and the kernel's account of a process.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/children.h"

namespace kestavo::bench {

using Clock = std::chrono::steady_clock;

// The kernel counts the pages of a file written and not yet on disk as
// dirty in every private mapping of it: a binary just built would show
// its whole size as the panel's private memory. Its file system is
// written back before it is measured.
inline void writeBack(const std::string& binary) {
    int fd = open(binary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    syncfs(fd);
    close(fd);
}

inline double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}
inline double msSince(Clock::time_point start) { return microsSince(start) / 1000; }

// The value below which `share` of the values lie (0.5: the median).
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}
inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Starts `args` as a child that ends with the bench; `quiet` sends its
// output to /dev/null.
inline pid_t spawn(const std::vector<std::string>& args, bool quiet = false) {
    pid_t pid = forkChild();
    if (pid == 0) {
        if (quiet) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The scheduler's account of a process: time on a CPU and the number of
// times it was given one, which counts its wake-ups.
struct SchedStat {
    double cpuSeconds = 0;
    double runs = 0;
};

inline SchedStat schedStatOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    double waited = 0;
    SchedStat stat;
    file >> ns >> waited >> stat.runs;
    stat.cpuSeconds = ns / 1e9;
    return stat;
}

// A field in kB of a /proc file of lines "Name:   value kB".
inline double procFieldKb(pid_t pid, const std::string& file, const std::string& field) {
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
    }
    return 0;
}

inline double statusKb(pid_t pid, const std::string& field) { return procFieldKb(pid, "status", field); }

// What a process costs in memory, in kB. Pss shares each page among the
// processes that map it, so it adds up across processes; private dirty
// pages are the ones no other process shares and only swap could free.
// Anonymous pages are those of no file: the heap, stacks, and what the
// program and its libraries allocate.
struct MemoryUse {
    double rssKb = 0;
    double pssKb = 0;
    double privateDirtyKb = 0;
    double anonymousKb = 0;

    MemoryUse& operator+=(const MemoryUse& other) {
        rssKb += other.rssKb;
        pssKb += other.pssKb;
        privateDirtyKb += other.privateDirtyKb;
        anonymousKb += other.anonymousKb;
        return *this;
    }
};

inline MemoryUse memoryOf(pid_t pid) {
    return {procFieldKb(pid, "smaps_rollup", "Rss:"), procFieldKb(pid, "smaps_rollup", "Pss:"),
            procFieldKb(pid, "smaps_rollup", "Private_Dirty:"), procFieldKb(pid, "smaps_rollup", "Anonymous:")};
}

// The children of a single-threaded process.
inline std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; file >> child;) children.push_back(child);
    return children;
}

// Runs the calling thread ahead of every ordinary one, so that the time it
// notes on waking is the time it was woken, however busy the machine.
// Other threads, and the children any thread starts, run as usual. False
// where the system does not allow it (only root may).
inline bool runAheadOfOrdinaryThreads() {
    sched_param param{};
    param.sched_priority = 1;
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

// The load average over the last minute, five and fifteen minutes.
inline std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace kestavo::bench
