// A PAM module of the tests' own, which holds a check for as long as the
// test wants: `auth required pam_kestavo_test_gate.so gate=FIFO mark=FILE`
// makes FILE once a check reaches it, then waits until the test writes to
// the named pipe FIFO; with no FIFO there it lets the check go on at once.
// It decides nothing (PAM_IGNORE): the next module checks the password.
#include <fcntl.h>
#include <security/pam_modules.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace {

const char* option(int argc, const char** argv, std::string_view name) {
    for (int i = 0; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
            return argv[i] + name.size() + 1;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

PAM_EXTERN int pam_sm_authenticate(pam_handle_t*, int, int argc, const char** argv) {
    const char* gate = option(argc, argv, "gate");
    const char* mark = option(argc, argv, "mark");
    if (gate == nullptr || access(gate, F_OK) != 0) return PAM_IGNORE;
    if (mark != nullptr) {
        int made = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0) close(made);
    }
    // Opening a named pipe to read waits for its writer.
    int fd = open(gate, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char byte;
        while (read(fd, &byte, 1) < 0 && errno == EINTR) {
        }
        close(fd);
    }
    return PAM_IGNORE;
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t*, int, int, const char**) { return PAM_IGNORE; }

}  // extern "C"
