#pragma once

#include <wayland-client.h>

namespace kestavo::wayland {

// How long a compositor may stay silent while the program starts: one
// that is alive answers a round trip in milliseconds, even on a busy
// machine; a socket that accepts and never answers would hold it forever.
constexpr int kAnswerLimitMs = 2000;

enum class Roundtrip {
    Done,
    Silent,     // no word from the compositor for kAnswerLimitMs
    Failed,     // the connection broke
    CloseAsked  // a close signal came first (closeFd is readable)
};

// Waits until the compositor has handled every request sent so far, as
// wl_display_roundtrip does, but only while it keeps answering, and only
// until `closeFd` (a close signal's descriptor, or -1 for none) is readable.
Roundtrip roundtripWhileAnswered(wl_display* display, int closeFd);

}  // namespace kestavo::wayland
