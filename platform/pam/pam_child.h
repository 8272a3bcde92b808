#pragma once

#include <cstddef>
#include <string>

namespace kestavo::pam {

// The words between the panel and its PAM child, one packet each on a
// SOCK_SEQPACKET pair. The panel sends an attempt; the child answers with
// any number of messages and then one verdict.
enum Packet : char {
    kAttempt = 'A',   // the typed text follows
    kTooLong = 'L',   // a text longer than any password: refused unasked
    kMessage = 'M',   // what PAM said for the user to read follows
    kAccepted = 'Y',
    kRefused = 'N',   // an error's words may follow
};

// No password is longer; PAM itself takes 512 bytes at most.
inline constexpr std::size_t kMaxAttempt = 1024;

// In a process just forked: runs the program afresh as the PAM child,
// with `socket` as its descriptor 3 and nothing else of the panel's. A
// fresh image keeps the panel's memory out, and PAM's libraries start
// anew in it.
[[noreturn]] void execChild(int socket, const std::string& service);

// At the very start of main: if the program was run as the PAM child, it
// checks each attempt with pam_authenticate for the user running it, and
// ends when the panel closes its end or dies; else returns.
void runChildIfAsked();

}  // namespace kestavo::pam
