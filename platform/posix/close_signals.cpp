#include "platform/posix/close_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace kestavo::posix {
namespace {

// The signals whose default action ends the process, less SIGKILL and
// SIGSTOP, which nobody can catch. A real fault of ours (SIGSEGV and the
// like) still ends the program: the kernel delivers those even if blocked.
constexpr int kTerminating[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM,   SIGSTKFLT,
                                SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO, SIGPWR,    SIGSYS};

sigset_t terminatingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminating) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

}  // namespace

CloseSignals::CloseSignals() {
    sigset_t set = terminatingSignals();
    // A background job of a shell starts with SIGINT and SIGQUIT ignored;
    // the default disposition makes every signal of the set behave alike.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (sigismember(&set, signal) == 1) sigaction(signal, &defaults, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    // A stopped panel answers nothing; a job-control stop is not the
    // user's to give to a lock.
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(signal, SIG_IGN);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block signals");
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot create a signalfd");
}

CloseSignals::~CloseSignals() { close(fd_); }

void CloseSignals::endBySignal() {
    signalfd_siginfo info{};
    int signal = read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo)
                                                                                    : SIGTERM;
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // A signal whose default is to go on (none of ours) still ends it.
    _exit(128 + signal);
}

bool CloseSignals::drain() {
    bool any = false;
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    return any;
}

}  // namespace kestavo::posix
