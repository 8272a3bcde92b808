#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/clip_rect.h"
#include "platform/win32/input_witness.h"

struct HHOOK__;
struct HWINEVENTHOOK__;

namespace kestavo::win32 {

// What the system tells of the whole desktop while the panel runs.
//
// The mouse buttons held come from a low-level mouse hook, which sees the
// events of every mouse and of SendInput as the system itself sees them,
// but no posted message and no keyboard event named like a button: no
// other program can make it believe in a button that no mouse pressed.
// A low-level keyboard hook sees the keys in the same way, and both vouch
// for the key and button messages that the panel's windows take
// (input_witness.h). Keys are kept only while a window of this thread has
// the foreground: what is typed into other programs stays theirs.
//
// While asked to, it also reports every event that may have undone an
// effect of the lock: the pointer seen outside the confinement, and
// another program's window brought to the foreground, shown or restacked.
// It only reports; the lock then looks for itself. The hooks run through
// the message loop of the thread that made the watch. One per process.
class DesktopWatch {
public:
    DesktopWatch();
    ~DesktopWatch();
    DesktopWatch(const DesktopWatch&) = delete;
    DesktopWatch& operator=(const DesktopWatch&) = delete;

    // What to call when something may have changed; called on this thread.
    void onChange(std::function<void()> changed);

    // The runtime's mask of the buttons that real input holds down.
    std::int16_t buttons() const;

    // For the key or button message that a window procedure handles now:
    // the event of the keyboard or mouse that it stands for, or none when
    // another program posted or sent it. SendInput counts as the keyboard,
    // as the system itself counts it.
    std::optional<InputWitness::Seen> keyTyped(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    bool buttonPressed(unsigned message);

    // Reports the pointer whenever it is seen outside `rect` (screen
    // pixels); nullptr stops that.
    void watchPointer(const ClipRect* rect);
    // Reports other programs' windows shown, restacked or brought to the
    // foreground, while `on`.
    void watchWindows(bool on);

    // Takes every hook away, for a program that is about to end however
    // it ends: under Wine, a low-level hook left by a process that dies
    // in a crash holds up every key after it, for every program.
    void unhookAll();

private:
    HHOOK__* mouseHook_ = nullptr;
    HHOOK__* keyboardHook_ = nullptr;
    HWINEVENTHOOK__* foregroundHook_ = nullptr;
    HWINEVENTHOOK__* stackingHook_ = nullptr;
};

}  // namespace kestavo::win32
