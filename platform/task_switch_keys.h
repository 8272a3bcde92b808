#pragma once

#include <bitset>
#include <cstdint>

namespace kestavo {

// Virtual-key codes of the two Windows keys.
inline constexpr std::uint32_t kKeyLeftWindows = 0x5B;
inline constexpr std::uint32_t kKeyRightWindows = 0x5C;

// The modifier keys held down when a key event arrives.
struct HeldModifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool windows = false;
};

// True for a key press that switches away from the foreground window or
// opens the shell: Alt+Tab and Alt+Shift+Tab, Alt+Esc, Ctrl+Esc and
// Ctrl+Shift+Esc, and either Windows key, alone or with any other key.
// Every other key, Esc and Alt+F4 among them, is the panel's.
bool isTaskSwitchKey(std::uint32_t virtualKey, HeldModifiers held);

// Decides, for every key event of a locked desktop, whether to withhold it.
// A release goes the way its press went, so the panel never sees a key go
// up that it did not see go down; the Windows keys are withheld both ways,
// so that the shell never sees a lone Windows key go up and opens nothing.
// No allocation and no I/O: the system drops a hook that answers late.
class TaskSwitchKeys {
public:
    bool withhold(std::uint32_t virtualKey, bool pressed, HeldModifiers held);

private:
    // The keys whose press was withheld and that are still down.
    std::bitset<256> withheldDown_;
};

}  // namespace kestavo
