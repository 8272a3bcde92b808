#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/choose_backend.h"
#include "platform/posix/package_program.h"
#include "platform/report/report.h"

namespace kestavo {

void runBackendProgram(const BackendChoice& choice, char** argv) {
    // kestavo itself maps both backends' libraries: on Wayland some
    // hundred kB of X11's that a lock of the compositor's never uses.
    std::string program =
        posix::findPackageProgram(choice.backend == Backend::Wayland ? "kestavo-wayland" : "kestavo-x11");
    if (program.empty()) return;
    execv(program.c_str(), argv);
    report::warningf("cannot run %s (%s): the panel runs in kestavo itself", program.c_str(), std::strerror(errno));
}

}  // namespace kestavo
