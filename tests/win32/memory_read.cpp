// Reads the running panel's memory as another program of the same user
// can: every committed, readable region, through ReadProcessMemory. Counts
// where a text stands in it, as UTF-8 and as UTF-16.
//
//   kestavo_memory_read TEXT
//
// Prints "utf8=N utf16=M regions=R bytes=B", or "window=0" with no panel.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/win32/panel_window.h"

namespace {

// PAGE_GUARD is a modifier set together with a protection such as PAGE_READWRITE, so it has to be
// ruled out before the readable protections are looked for.
bool readable(const MEMORY_BASIC_INFORMATION& region) {
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
    return (region.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Goes on one byte after the start of each hit, not after its end, so overlapping hits count too:
// "aa" stands twice in "aaa". An empty needle would match at every byte.
long count(const std::vector<char>& memory, const std::string& needle) {
    long hits = 0;
    for (auto at = memory.begin();
         (at = std::search(at, memory.end(), needle.begin(), needle.end())) != memory.end(); ++at) {
        ++hits;
    }
    return hits;
}

// UTF-8 never turns into more UTF-16 units than it has bytes, so the buffer is large enough. The
// length is passed explicitly, which keeps a terminating zero out of the result: "A" becomes the
// two bytes 41 00.
std::string utf16Bytes(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    return std::string(reinterpret_cast<const char*>(wide.data()), static_cast<std::size_t>(units) * sizeof(wchar_t));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestavo_memory_read TEXT\n");
        return 2;
    }
    HWND panel = kestavo::testing::panelWindow();
    DWORD pid = 0;
    if (panel == nullptr || ::GetWindowThreadProcessId(panel, &pid) == 0) {
        std::printf("window=0\n");
        return 1;
    }
    // VirtualQueryEx needs the first right, ReadProcessMemory the second.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) {
        std::printf("opened=0\n");
        return 1;
    }
    const std::string utf8 = argv[1];
    const std::string utf16 = utf16Bytes(utf8);
    long utf8Hits = 0;
    long utf16Hits = 0;
    long regions = 0;
    unsigned long long bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    // Starts at address zero and steps to the end of each region. Free ranges are reported as
    // regions too, so gaps do not stop the walk; it ends when the query fails above the last
    // address a program can use.
    for (auto* at = static_cast<char*>(nullptr);
         ::VirtualQueryEx(process, at, &region, sizeof(region)) == sizeof(region);
         at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
        if (!readable(region)) continue;
        std::vector<char> memory(region.RegionSize);
        SIZE_T read = 0;
        // The panel keeps running meanwhile, so a region may be gone or changed since the query.
        // One that can't be read is left out of all the totals.
        if (!::ReadProcessMemory(process, region.BaseAddress, memory.data(), memory.size(), &read)) continue;
        memory.resize(read);
        ++regions;
        bytes += read;
        utf8Hits += count(memory, utf8);
        utf16Hits += count(memory, utf16);
    }
    ::CloseHandle(process);
    std::printf("utf8=%ld utf16=%ld regions=%ld bytes=%llu\n", utf8Hits, utf16Hits, regions, bytes);
    return 0;
}
