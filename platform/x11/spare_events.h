#pragma once

#include <X11/Xlib.h>

namespace kestavo::x11 {

// Xlib keeps every queue element it ever allocated for reuse, and it reads
// all that the server has for us at once: a flood of events (a client
// typing a hundred thousand keys through XTest) would leave the panel as
// large as the longest queue it ever held. Once a long batch is handled
// and the queue is empty, the spare elements go back to the heap, and the
// heap's free pages to the system.
inline constexpr int kLongBatch = 1000;
void releaseSpareEvents(Display* display);

}  // namespace kestavo::x11
