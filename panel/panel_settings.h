#pragma once

#include <cstdint>
#include <string_view>

#include "platform/forms/events.h"

namespace kestavo {

// The panel's few choices that are not part of its design: what the about
// box says, and the mouse chord over the keys icon that ends the program
// without a password.
struct PanelSettings {
    std::string_view aboutRemark = "离开座位时，请锁好屏幕。";
    std::string_view qqNumber = "000000";
    std::string_view website = "https://kestavo.example.com/";
    std::int16_t exitChord = forms::vbLeftButton | forms::vbRightButton;
    // Off for a session locker's lock unless asked for: a lock that anyone
    // at the desk ends with two buttons is none.
    bool exitChordEnabled = true;
};

}  // namespace kestavo
