// Prints what one enforcement tick costs on the headless backend: time per
// tick and heap allocations per tick, with desktop calls that do nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/allocation_count.h"
#include "bench/null_desktop.h"
#include "panel/form1.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/password_seal_factory.h"

namespace {

using kestavo::bench::allocations;
using kestavo::bench::NullDesktop;

}  // namespace

int main() {
    using namespace kestavo;
    headless::HeadlessApp display;
    NullDesktop desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form(display.app(), desktop, makePasswordSeal(), attempts);
    display.start(form);
    // The typed word and Return come before the counters are read, so their cost stays out of the
    // figures. The lock state printed at the end tells which state the ticks ran in.
    display.type("bench");
    display.pressKey(forms::vbKeyReturn);

    constexpr int kTicks = 1'000'000;
    std::size_t before = allocations;
    auto start = std::chrono::steady_clock::now();
    // The cast makes the product 64-bit before it is passed on, so a million intervals cannot
    // overflow an int.
    display.advance(static_cast<std::int64_t>(kTicks) * forms::kShortestTimerInterval);
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::size_t allocated = allocations - before;

    // The divisor is the number of intervals asked for, not a count of handler calls: 50 ms
    // elapsed would print as 50.0 ns per tick.
    double ns = std::chrono::duration<double, std::nano>(elapsed).count() / kTicks;
    std::printf("enforcement ticks served: %d (locked: %s)\n", kTicks, form.lockState().isLocked ? "yes" : "no");
    std::printf("time per tick, runtime and handler: %.1f ns\n", ns);
    std::printf("heap allocations per tick: %.3f\n", static_cast<double>(allocated) / kTicks);
    return 0;
}
