#pragma once

#include <cstddef>

namespace kestavo::pam {

// The words between the panel and its PAM child, one packet each on a
// SOCK_SEQPACKET pair, the child's descriptor 3. The panel sends an
// attempt; the child answers with any number of messages and then one
// verdict.
enum Packet : char {
    kAttempt = 'A',   // the typed text follows
    kTooLong = 'L',   // a text longer than any password: refused unasked
    kMessage = 'M',   // what PAM said for the user to read follows
    kAccepted = 'Y',
    kRefused = 'N',   // an error's words may follow
};

inline constexpr int kChildSocket = 3;
// No password is longer; PAM itself takes 512 bytes at most.
inline constexpr std::size_t kMaxAttempt = 1024;
// The longest packet either side sends.
inline constexpr std::size_t kMaxPacket = 512;

}  // namespace kestavo::pam
