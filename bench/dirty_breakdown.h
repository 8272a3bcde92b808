#pragma once

// Where a process's private dirty pages lie, from /proc/PID/smaps, in kB:
// the heap, the stacks, other anonymous memory, shared memory files (the
// pixels it hands the display), and the libraries and other files it maps.
#include <sys/types.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kestavo::bench {

struct DirtyBreakdown {
    double heapKb = 0, stackKb = 0, anonymousKb = 0, sharedMemoryKb = 0, filesKb = 0;
    int filesDirty = 0;  // files with any private dirty page
    std::map<std::string, double> byFile;
};

inline DirtyBreakdown dirtyBreakdownOf(pid_t pid) {
    DirtyBreakdown breakdown;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, name;
    while (std::getline(smaps, line)) {
        if (line.rfind("Private_Dirty:", 0) == 0) {
            double kb = std::stod(line.substr(14));
            if (name == "[heap]") breakdown.heapKb += kb;
            else if (name.rfind("[stack", 0) == 0) breakdown.stackKb += kb;
            else if (name.rfind("/memfd:", 0) == 0 || name.rfind("/dev/shm/", 0) == 0) breakdown.sharedMemoryKb += kb;
            else if (name.empty() || name[0] == '[') breakdown.anonymousKb += kb;
            else breakdown.byFile[name.substr(name.rfind('/') + 1)] += kb;
            continue;
        }
        // A mapping's first line: address, permissions, offset, device,
        // inode, then the name, if any.
        std::istringstream fields(line);
        std::string address, permissions, offset, device, inode;
        bool mapping = static_cast<bool>(fields >> address >> permissions >> offset >> device >> inode);
        if (!mapping || address.find('-') == std::string::npos) continue;
        name.clear();
        std::getline(fields >> std::ws, name);
    }
    for (const auto& [file, kb] : breakdown.byFile) {
        breakdown.filesKb += kb;
        if (kb > 0) ++breakdown.filesDirty;
    }
    return breakdown;
}

}  // namespace kestavo::bench
