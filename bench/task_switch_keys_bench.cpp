// Prints what the keyboard hook's decision costs per key event: time and
// heap allocations, over a stream of typing mixed with task-switching
// chords. Windows drops a hook that answers too late, so it must be cheap.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bench/allocation_count.h"
#include "platform/task_switch_keys.h"

namespace {

using kestavo::bench::allocations;

struct KeyEvent {
    std::uint32_t key;
    bool pressed;
    kestavo::HeldModifiers held;
};

constexpr kestavo::HeldModifiers kAlone{};
constexpr kestavo::HeldModifiers kAlt{.alt = true};
constexpr kestavo::HeldModifiers kCtrl{.ctrl = true};
// "ab", Enter, Alt+Tab, Ctrl+Esc, the Windows key with D.
constexpr KeyEvent kStream[] = {
    {0x41, true, kAlone},  {0x41, false, kAlone}, {0x42, true, kAlone},  {0x42, false, kAlone},
    {0x0D, true, kAlone},  {0x0D, false, kAlone}, {0xA4, true, kAlone},  {0x09, true, kAlt},
    {0x09, false, kAlt},   {0xA4, false, kAlt},   {0xA2, true, kAlone},  {0x1B, true, kCtrl},
    {0x1B, false, kCtrl},  {0xA2, false, kCtrl},  {0x5B, true, kAlone},  {0x44, true, kAlone},
    {0x44, false, kAlone}, {0x5B, false, kAlone},
};

}  // namespace

int main() {
    kestavo::TaskSwitchKeys keys;
    constexpr int kRounds = 1'000'000;
    constexpr int kEvents = kRounds * static_cast<int>(std::size(kStream));
    int withheld = 0;
    std::size_t before = allocations;
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (const KeyEvent& e : kStream) withheld += keys.withhold(e.key, e.pressed, e.held) ? 1 : 0;
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::size_t allocated = allocations - before;

    double ns = std::chrono::duration<double, std::nano>(elapsed).count() / kEvents;
    std::printf("key events decided: %d (withheld: %d)\n", kEvents, withheld);
    std::printf("time per key event: %.1f ns\n", ns);
    std::printf("heap allocations per key event: %.3f\n", static_cast<double>(allocated) / kEvents);
    return 0;
}
