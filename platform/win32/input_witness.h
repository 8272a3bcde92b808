#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestavo::win32 {

// A key or mouse button event, reduced to what both the low-level hook's
// report of it and the window message that it becomes carry, so that the
// two can be compared. The time stamp is the system's: a program that
// posts or sends a message cannot choose it.
struct SeenInput {
    unsigned event = 0;  // WM_KEYDOWN or WM_KEYUP (the Alt forms too); a button's WM_xBUTTONDOWN or UP
    unsigned key = 0;    // the virtual key, Shift, Ctrl and Alt without their side; 0 for a button
    // The scan code; 0 for a button and VK_PACKET. Not whether the key is
    // an extended one: Wine's hook calls the right Shift so, its message not.
    unsigned scan = 0;
    unsigned long time = 0;

    bool operator==(const SeenInput&) const = default;
};

// A key seen from either side: by the hook (KBDLLHOOKSTRUCT's fields), or
// as the window's key message with GetMessageTime().
SeenInput keyFromHook(unsigned long vkCode, unsigned long scanCode, unsigned long flags, unsigned long time);
SeenInput keyFromMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, unsigned long time);
// A button's press or release: WH_MOUSE_LL names it as its message does.
inline SeenInput buttonEvent(unsigned event, unsigned long time) { return {event, 0, 0, time}; }

// What the low-level hooks saw, so that a window message counts only when
// the keyboard or the mouse made it: each seen event vouches for one
// message, once. A posted message carries the time of its posting, so it
// finds no event, unless one of the same key came in the same
// millisecond, and then it only stands in for that key. Events that no
// message claims give way to newer ones. A claimed event is wiped: the
// keys of a password are not left here.
class InputWitness {
public:
    struct Seen {
        SeenInput input;
        // VK_PACKET's character, which only the hook reports.
        wchar_t character = 0;
    };

    void saw(const SeenInput& input, wchar_t character = 0) {
        kept_[next_] = Seen{input, character};
        next_ = (next_ + 1) % kKept;
    }

    // The event that `message` stands for, if one was seen and not yet
    // claimed; it is claimed now. Of equal ones the oldest, as messages
    // come in the order of their events: SendInput's Unicode keys differ
    // only in the character.
    std::optional<Seen> claim(const SeenInput& message) {
        if (message.event == 0) return std::nullopt;
        for (std::size_t age = 0; age < kKept; ++age) {
            Seen& kept = kept_[(next_ + age) % kKept];
            if (kept.input == message) return std::exchange(kept, Seen{});
        }
        return std::nullopt;
    }

private:
    // Far more than can wait in a queue between the hook and the window.
    static constexpr std::size_t kKept = 64;
    std::array<Seen, kKept> kept_{};
    std::size_t next_ = 0;
};

}  // namespace kestavo::win32
