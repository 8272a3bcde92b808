#pragma once

#include <cstdint>
#include <functional>

#include "core/clip_rect.h"

struct HHOOK__;
struct HWINEVENTHOOK__;

namespace kestavo::win32 {

// What the system tells of the whole desktop while the panel runs.
//
// The mouse buttons held come from a low-level mouse hook, which sees the
// events of every mouse and of SendInput as the system itself sees them,
// but no posted message and no keyboard event named like a button: no
// other program can make it believe in a button that no mouse pressed.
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

    // Reports the pointer whenever it is seen outside `rect` (screen
    // pixels); nullptr stops that.
    void watchPointer(const ClipRect* rect);
    // Reports other programs' windows shown, restacked or brought to the
    // foreground, while `on`.
    void watchWindows(bool on);

private:
    HHOOK__* mouseHook_ = nullptr;
    HWINEVENTHOOK__* foregroundHook_ = nullptr;
    HWINEVENTHOOK__* stackingHook_ = nullptr;
};

}  // namespace kestavo::win32
