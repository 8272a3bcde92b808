#include "tests/win32/forged_keys.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace kestavo::testing {
namespace {

constexpr UINT kPatienceMs = 60000;

struct Kind {
    const char* name;
    bool sent;
    UINT textMessage;  // WM_CHAR and the like, or a key message
    UINT keyDown;      // the key message that carries Enter
};
constexpr Kind kKinds[] = {
    {"post-char", false, WM_CHAR, WM_KEYDOWN},
    {"post-keydown", false, WM_KEYDOWN, WM_KEYDOWN},
    {"post-syskeydown", false, WM_SYSKEYDOWN, WM_SYSKEYDOWN},
    {"post-imechar", false, WM_IME_CHAR, WM_KEYDOWN},
    {"post-unichar", false, WM_UNICHAR, WM_KEYDOWN},
    {"send-char", true, WM_CHAR, WM_KEYDOWN},
    {"send-keydown", true, WM_KEYDOWN, WM_KEYDOWN},
    {"send-syskeydown", true, WM_SYSKEYDOWN, WM_SYSKEYDOWN},
    {"send-imechar", true, WM_IME_CHAR, WM_KEYDOWN},
};

void deliver(HWND panel, bool sent, UINT message, WPARAM wParam, LPARAM lParam) {
    if (sent) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(panel, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatienceMs, &answer);
    } else {
        ::PostMessageW(panel, message, wParam, lParam);
    }
}

// A key message's lParam as the keyboard would give it: one press, its
// scan code, Alt held for the system's kind, and for a release the
// previous state and the transition bits.
LPARAM keyBits(UINT virtualKey, UINT keyDown, bool up) {
    auto bits = static_cast<DWORD>(1 | (::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16));
    if (keyDown == WM_SYSKEYDOWN) bits |= 1u << 29;
    if (up) bits |= 3u << 30;
    return static_cast<LPARAM>(bits);
}

// A press and a release, as the kind's key messages.
void key(HWND panel, const Kind& kind, UINT virtualKey) {
    UINT keyUp = kind.keyDown == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
    deliver(panel, kind.sent, kind.keyDown, virtualKey, keyBits(virtualKey, kind.keyDown, false));
    deliver(panel, kind.sent, keyUp, virtualKey, keyBits(virtualKey, kind.keyDown, true));
}

// Locked: the panel's window covers the primary screen. (A process that
// runs on would not see the screen-saver flag change: Wine keeps what a
// process read of it.)
bool locked(HWND panel) {
    RECT r{};
    return ::GetWindowRect(panel, &r) && r.left <= 0 && r.top <= 0 && r.right >= ::GetSystemMetrics(SM_CXSCREEN) &&
           r.bottom >= ::GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

bool forgeTyping(HWND panel, const std::string& kindName, const std::wstring& text) {
    for (const Kind& kind : kKinds) {
        if (kindName != kind.name) continue;
        for (wchar_t c : text) {
            if (kind.textMessage == WM_KEYDOWN || kind.textMessage == WM_SYSKEYDOWN) {
                key(panel, kind, LOBYTE(::VkKeyScanW(c)));
            } else {
                deliver(panel, kind.sent, kind.textMessage, c, 1);
            }
        }
        key(panel, kind, VK_RETURN);
        return true;
    }
    return false;
}

void forgeClick(HWND panel, bool sent, int x, int y) {
    deliver(panel, sent, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    deliver(panel, sent, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void floodBackspaces(HWND panel) {
    const Kind& posted = kKinds[1];
    const Kind& system = kKinds[2];
    const Kind& sent = kKinds[6];
    const Kind* turns[] = {&posted, &system, &sent};
    std::printf("flooding=1\n");
    std::fflush(stdout);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    int forged = 0;
    while (locked(panel) && std::chrono::steady_clock::now() < deadline) {
        key(panel, *turns[forged % 3], VK_BACK);
        ++forged;
        ::Sleep(10);
    }
    std::printf("forged=%d\n", forged);
}

void typeThroughSendInput(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_RETURN;
        input.ki.dwFlags = up;
        inputs.push_back(input);
    }
    UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::printf("sent=%u\n", sent);
}

}  // namespace kestavo::testing
