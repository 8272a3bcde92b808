#pragma once

// What the session-locker benchmarks share: a folder of PAM services for
// libpam_wrapper, where pam_matrix checks one test password for the
// current user under each locker's own service name, and the processes a
// locker leaves running once it has forked.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/children.h"
#include "bench/process_support.h"

namespace kestavo::bench {

inline constexpr const char* kSessionPassword = "schlummer42";

// Each run's figures of one locker: start to locked, Enter to unlocked,
// and its memory with its children once locked.
struct SessionFigures {
    std::vector<double> lockedMs, unlockMs;
    std::vector<MemoryUse> memory;
};

// One line of medians, the locker's name in a column `width` wide.
inline void printSessionFigures(const char* name, const SessionFigures& f, int width) {
    std::vector<double> pss, dirty;
    for (const MemoryUse& m : f.memory) {
        pss.push_back(m.pssKb);
        dirty.push_back(m.privateDirtyKb);
    }
    std::printf("%-*s locked %7.1f ms   unlock %7.1f ms   PSS %6.0f kB   private dirty %6.0f kB\n", width, name,
                median(f.lockedMs), median(f.unlockMs), median(pss), median(dirty));
}

class PamServices {
public:
    // `folder` is the bench's own; `names` the services to write there.
    PamServices(const std::string& folder, const std::vector<std::string>& names) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        std::string user = getuid() == 0 ? "root" : (std::getenv("USER") != nullptr ? std::getenv("USER") : "");
        std::ofstream passdb(folder_ + "/passdb");
        for (const std::string& name : names) passdb << user << ":" << kSessionPassword << ":" << name << "\n";
        const std::string matrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
        for (const std::string& name : names) {
            std::ofstream(folder_ + "/" + name) << "auth required " << matrix << " passdb=" << folder_ << "/passdb\n"
                                                << "account required " << matrix << " passdb=" << folder_ << "/passdb\n";
        }
        // PAM looks for its fallback service too; pam_wrapper complains without one.
        std::ofstream(folder_ + "/other") << "auth required pam_deny.so\naccount required pam_deny.so\n";
    }
    // `env` and the variables that load pam_wrapper with these services.
    std::vector<std::string> env() const {
        return {"env", "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libpam_wrapper.so", "PAM_WRAPPER=1",
                "PAM_WRAPPER_SERVICE_DIR=" + folder_};
    }

private:
    std::string folder_;
};

// A locker that forks once locked leaves its lock to an orphan; the bench
// adopts orphans (a child subreaper), so it finds and ends them itself.
inline void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

inline std::string commandOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

inline bool zombie(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    std::size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

// The bench's live children called `name` that it did not start itself:
// a locker that forked, and any other process it left (i3lock's PAM child).
inline std::vector<pid_t> adopted(const std::string& name) {
    std::vector<pid_t> found;
    for (pid_t child : childrenOf(getpid())) {
        if (commandOf(child) == name && !zombie(child)) found.push_back(child);
    }
    return found;
}

// Processes and every one they started (a PAM child), in memory.
inline MemoryUse memoryWithChildren(const std::vector<pid_t>& pids) {
    MemoryUse use;
    for (pid_t pid : pids) {
        use += memoryOf(pid);
        for (pid_t child : childrenOf(pid)) use += memoryOf(child);
    }
    return use;
}

// Waits for adopted processes to end; SIGKILL first with `kill`.
inline void endAdopted(const std::vector<pid_t>& pids, bool kill = false) {
    for (pid_t pid : pids) {
        if (kill) ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace kestavo::bench
