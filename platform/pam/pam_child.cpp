#include "platform/pam/pam_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/pam/pam_protocol.h"
#include "platform/posix/package_program.h"

namespace kestavo::pam {
namespace {

constexpr const char* kHelperName = "kestavo-pam-check";

}  // namespace

std::string findHelper() { return posix::findPackageProgram(kHelperName); }

std::string missingHelper() {
    if (!findHelper().empty()) return {};
    return std::string("the program that checks the login password, ") + kHelperName +
           ", is neither beside kestavo nor in ../libexec/kestavo/ (the package installs it)";
}

void execChild(int socket, const std::string& helper, const std::string& service) {
    // Nothing of the panel's: its descriptors (the display, the signals,
    // a sleep lock to be closed only once locked) close here.
    if (socket != kChildSocket) dup2(socket, kChildSocket);
    fcntl(kChildSocket, F_SETFD, 0);
    close_range(kChildSocket + 1, ~0U, 0);
    // It goes with the panel, and a close signal ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* argv[] = {"kestavo-pam-check", service.c_str(), nullptr};
    execv(helper.c_str(), const_cast<char* const*>(argv));
    _exit(127);
}

}  // namespace kestavo::pam
