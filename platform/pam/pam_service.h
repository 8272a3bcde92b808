#pragma once

#include <string>
#include <string_view>

namespace kestavo::pam {

// The service whose rules check a session locker's password.
inline constexpr std::string_view kService = "kestavo";

// The file PAM reads the service's rules from, and whether it is there.
// Without it PAM falls back to its "other" service, which on Debian denies
// everything: a lock nobody could open. Under libpam_wrapper (PAM_WRAPPER=1)
// the rules come from its PAM_WRAPPER_SERVICE_DIR.
struct ServiceFile {
    std::string path;  // the one found, or the one that should be there
    bool found = false;
};
ServiceFile findServiceFile(std::string_view service = kService);

// Why a lock could not be opened with the service's rules: "" when the
// service and the program that checks with it are there, else words that
// name the missing file.
std::string missingService();
// Both are there; else says so, naming the file, and returns false.
bool serviceReady();

}  // namespace kestavo::pam
