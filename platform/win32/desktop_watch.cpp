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
    InputWitness keys;
    InputWitness buttonEvents;
};
Watched watched;

void report() {
    if (watched.changed) watched.changed();
}

bool outside(const POINT& point, const ClipRect& rect) {
    return point.x < rect.left || point.y < rect.top || point.x >= rect.right || point.y >= rect.bottom;
}

bool isButtonEvent(WPARAM event) {
    return event == WM_LBUTTONDOWN || event == WM_LBUTTONUP || event == WM_RBUTTONDOWN || event == WM_RBUTTONUP ||
           event == WM_MBUTTONDOWN || event == WM_MBUTTONUP;
}

LRESULT CALLBACK mouseHook(int code, WPARAM event, LPARAM lParam) {
    if (code == HC_ACTION) {
        watched.buttons = buttonsAfter(watched.buttons, event);
        const auto& mouse = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if (isButtonEvent(event)) watched.buttonEvents.saw(buttonEvent(static_cast<unsigned>(event), mouse.time));
        if (event == WM_MOUSEMOVE && watched.confinement && outside(mouse.pt, *watched.confinement)) report();
    }
    return ::CallNextHookEx(nullptr, code, event, lParam);
}

bool foregroundIsOurs() {
    HWND foreground = ::GetForegroundWindow();
    return foreground != nullptr && ::GetWindowThreadProcessId(foreground, nullptr) == ::GetCurrentThreadId();
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM lParam) {
    if (code == HC_ACTION && foregroundIsOurs()) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        wchar_t character = key.vkCode == VK_PACKET ? static_cast<wchar_t>(key.scanCode) : 0;
        watched.keys.saw(keyFromHook(key.vkCode, key.scanCode, key.flags, key.time), character);
    }
    return ::CallNextHookEx(nullptr, code, message, lParam);
}

// Posted messages carry the time of their posting; sent ones are told by the system.
bool sentByAnotherThread() { return ::InSendMessageEx(nullptr) != ISMEX_NOSEND; }
unsigned long messageTime() { return static_cast<unsigned long>(::GetMessageTime()); }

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
    keyboardHook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, &keyboardHook, ::GetModuleHandleW(nullptr), 0);
}

DesktopWatch::~DesktopWatch() {
    unhookAll();
    watched = Watched{};
}

void DesktopWatch::unhookAll() {
    watchWindows(false);
    for (HHOOK* hook : {&mouseHook_, &keyboardHook_}) {
        if (*hook != nullptr) ::UnhookWindowsHookEx(*hook);
        *hook = nullptr;
    }
}

void DesktopWatch::onChange(std::function<void()> changed) { watched.changed = std::move(changed); }

std::int16_t DesktopWatch::buttons() const { return watched.buttons; }

std::optional<InputWitness::Seen> DesktopWatch::keyTyped(unsigned message, std::uintptr_t wParam,
                                                         std::intptr_t lParam) {
    if (sentByAnotherThread()) return std::nullopt;
    return watched.keys.claim(keyFromMessage(message, wParam, lParam, messageTime()));
}

bool DesktopWatch::buttonPressed(unsigned message) {
    return !sentByAnotherThread() && watched.buttonEvents.claim(buttonEvent(message, messageTime())).has_value();
}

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
