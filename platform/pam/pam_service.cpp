#include "platform/pam/pam_service.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/pam/pam_child.h"
#include "platform/report/report.h"

namespace kestavo::pam {

ServiceFile findServiceFile(std::string_view service) {
    const char* wrapper = std::getenv("PAM_WRAPPER");
    const char* dir = std::getenv("PAM_WRAPPER_SERVICE_DIR");
    if (wrapper != nullptr && std::string_view(wrapper) == "1" && dir != nullptr && *dir != '\0') {
        std::string path = std::string(dir) + "/" + std::string(service);
        return {path, access(path.c_str(), R_OK) == 0};
    }
    // The administrator's folder first, then the one a distribution ships.
    for (const char* folder : {"/etc/pam.d/", "/usr/lib/pam.d/"}) {
        std::string path = folder + std::string(service);
        if (access(path.c_str(), R_OK) == 0) return {path, true};
    }
    return {"/etc/pam.d/" + std::string(service), false};
}

std::string missingService() {
    ServiceFile file = findServiceFile();
    if (!file.found) {
        return "there is no PAM service 'kestavo' to check the login password with: " + file.path +
               " is missing (the package installs it, holding '@include common-auth')";
    }
    return missingHelper();
}

bool serviceReady() {
    std::string missing = missingService();
    if (missing.empty()) return true;
    report::warning("cannot lock: " + missing);
    return false;
}

}  // namespace kestavo::pam
