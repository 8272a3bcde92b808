#include "platform/win32/desktop_watch.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/win32/win32_input.h"

namespace kestavo::win32 {
namespace {

// The hook procedures get no context, so the process's one watch keeps
// what they need here.
struct Watched {
    std::int16_t buttons = 0;
    std::optional<ClipRect> confinement;
    std::function<void()> changed;
};
Watched watched;

void report() {
    if (watched.changed) watched.changed();
}

bool outside(const POINT& point, const ClipRect& rect) {
    return point.x < rect.left || point.y < rect.top || point.x >= rect.right || point.y >= rect.bottom;
}

LRESULT CALLBACK mouseHook(int code, WPARAM event, LPARAM lParam) {
    if (code == HC_ACTION) {
        watched.buttons = buttonsAfter(watched.buttons, event);
        const auto& mouse = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if (event == WM_MOUSEMOVE && watched.confinement && outside(mouse.pt, *watched.confinement)) report();
    }
    return ::CallNextHookEx(nullptr, code, event, lParam);
}

void CALLBACK windowEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG, DWORD, DWORD) {
    // A window shown may lie above the lock; the pointer's and the caret's
    // own showing say nothing of windows.
    bool shown = event == EVENT_OBJECT_SHOW && object == OBJID_WINDOW;
    if (shown || event == EVENT_SYSTEM_FOREGROUND || event == EVENT_OBJECT_REORDER) report();
}

HWINEVENTHOOK hookWindowEvents(DWORD first, DWORD last) {
    // Out of context, served by this thread's message loop; our own
    // windows' events are the lock's own doing.
    return ::SetWinEventHook(first, last, nullptr, &windowEvent, 0, 0,
                             WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

void unhook(HWINEVENTHOOK& hook) {
    if (hook != nullptr) ::UnhookWinEvent(hook);
    hook = nullptr;
}

}  // namespace

DesktopWatch::DesktopWatch() {
    watched = Watched{};
    mouseHook_ = ::SetWindowsHookExW(WH_MOUSE_LL, &mouseHook, ::GetModuleHandleW(nullptr), 0);
}

DesktopWatch::~DesktopWatch() {
    watchWindows(false);
    if (mouseHook_ != nullptr) ::UnhookWindowsHookEx(mouseHook_);
    watched = Watched{};
}

void DesktopWatch::onChange(std::function<void()> changed) { watched.changed = std::move(changed); }

std::int16_t DesktopWatch::buttons() const { return watched.buttons; }

void DesktopWatch::watchPointer(const ClipRect* rect) {
    if (rect == nullptr) {
        watched.confinement.reset();
    } else {
        watched.confinement = *rect;
    }
}

void DesktopWatch::watchWindows(bool on) {
    if (!on) {
        unhook(foregroundHook_);
        unhook(stackingHook_);
        return;
    }
    if (foregroundHook_ == nullptr) foregroundHook_ = hookWindowEvents(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND);
    // EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE and EVENT_OBJECT_REORDER.
    if (stackingHook_ == nullptr) stackingHook_ = hookWindowEvents(EVENT_OBJECT_SHOW, EVENT_OBJECT_REORDER);
}

}  // namespace kestavo::win32
