#include "platform/x11/input_hold.h"

#include <poll.h>

namespace kestavo::x11 {
namespace {

// Between two tries: short enough that a lock which gets its grabs late
// still comes at once, long enough not to flood the server.
constexpr int kRetryMs = 20;

}  // namespace

std::string InputHold::refusal() const {
    if (both()) return {};
    std::string what = !keyboard && !pointer ? "the keyboard and the pointer" : !keyboard ? "the keyboard" : "the pointer";
    return "Kestavo could not lock: another program holds " + what +
           ".\rThe panel stays unlocked, with the password still in its box.\r"
           "Close that program's menu or grab, then lock again.";
}

InputHold holdInput(Display* display, Window root, const forms::Clock& clock, std::int64_t budgetMs) {
    InputHold hold;
    const std::int64_t deadline = clock.nowMs() + budgetMs;
    for (;;) {
        // With owner events our windows get their input as usual.
        if (!hold.keyboard) {
            hold.keyboardSerial = NextRequest(display);
            hold.keyboard =
                XGrabKeyboard(display, root, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        }
        if (!hold.pointer) {
            hold.pointer = XGrabPointer(display, root, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        }
        if (hold.both() || clock.nowMs() >= deadline) break;
        poll(nullptr, 0, kRetryMs);
    }
    if (!hold.both()) {
        if (hold.keyboard) XUngrabKeyboard(display, CurrentTime);
        if (hold.pointer) XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
    return hold;
}

}  // namespace kestavo::x11
