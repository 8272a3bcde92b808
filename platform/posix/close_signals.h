#pragma once

namespace kestavo::posix {

// Every terminating signal that a program can catch becomes a close
// request: the signals are blocked and read from a descriptor that the
// event loop polls, so the form's close guard decides, locked or not.
// SIGPIPE is ignored: a lost connection reports itself. The job-control
// stops SIGTSTP, SIGTTIN and SIGTTOU are ignored. Constructed first
// in the process, before any thread starts, so that every thread inherits
// the blocked set.
class CloseSignals {
public:
    CloseSignals();
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // Readable while a close request waits.
    int fd() const { return fd_; }
    // Reads what arrived; true if any signal did.
    bool drain();
    // Ends the program by the signal that waits, as if it had never been
    // blocked: for a close asked for before there is a form to ask.
    [[noreturn]] void endBySignal();

private:
    int fd_ = -1;
};

}  // namespace kestavo::posix
