/*
 * Judges a key press by the modifiers held and stores the verdict in a bitset, from which the
 * key's release is later answered.
 */
#include "platform/task_switch_keys.h"

#include "platform/forms/events.h"

namespace kestavo {
namespace {

bool isWindowsKey(std::uint32_t virtualKey) {
    return virtualKey == kKeyLeftWindows || virtualKey == kKeyRightWindows;
}

}  // namespace

bool isTaskSwitchKey(std::uint32_t virtualKey, HeldModifiers held) {
    if (isWindowsKey(virtualKey) || held.windows) return true;
    if (virtualKey == static_cast<std::uint32_t>(forms::vbKeyTab)) return held.alt;
    if (virtualKey == static_cast<std::uint32_t>(forms::vbKeyEscape)) return held.alt || held.ctrl;
    return false;
}

bool TaskSwitchKeys::withhold(std::uint32_t virtualKey, bool pressed, HeldModifiers held) {
    // The bitset has 256 bits, so codes from 256 up are let through before anything indexes it.
    if (virtualKey >= withheldDown_.size()) return false;
    // A Windows key that we withheld is down for the user, not for the system.
    held.windows = held.windows || withheldDown_[kKeyLeftWindows] || withheldDown_[kKeyRightWindows];
    if (isWindowsKey(virtualKey)) {
        withheldDown_[virtualKey] = pressed;
        return true;
    }
    if (pressed) {
        bool withheld = isTaskSwitchKey(virtualKey, held);
        withheldDown_[virtualKey] = withheld;
        return withheld;
    }
    // The release ignores the modifiers of the moment: after Alt+Tab with Alt let go first, Tab's
    // release still finds its bit set and is withheld.
    bool withheld = withheldDown_[virtualKey];
    withheldDown_[virtualKey] = false;
    return withheld;
}

}  // namespace kestavo
