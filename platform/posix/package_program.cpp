#include "platform/posix/package_program.h"

#include <unistd.h>

#include <filesystem>

namespace kestavo::posix {

std::string findPackageProgram(const char* name) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate : {folder / name, folder / ".." / "libexec" / "kestavo" / name}) {
        if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    }
    return {};
}

}  // namespace kestavo::posix
