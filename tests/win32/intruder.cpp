// Another program on the desktop that tries to get past the panel without
// the password, for the end-to-end test. Each action is one call or a few,
// with what any program may do; the test then looks at what it left.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/win32/forged_keys.h"
#include "tests/win32/panel_window.h"

namespace {

using kestavo::testing::panelWindow;

constexpr UINT kPatienceMs = 60000;

// Sent: returns once the panel has handled it, with its answer and whether it still stands.
void send(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    LRESULT delivered = ::SendMessageTimeoutW(panel, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatienceMs, &answer);
    std::printf("delivered=%d answer=%llu window=%d\n", delivered != 0 ? 1 : 0,
                static_cast<unsigned long long>(answer), ::IsWindow(panel) ? 1 : 0);
}

// F1 from the keyboard behind what was posted: a window takes its posted
// messages before its input, so once the about box shows (kestavo_probe
// messagebox), the panel has served them. A posted F1 would be no key.
void markServed() {
    INPUT presses[2]{};
    for (INPUT& input : presses) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_F1;
    }
    presses[1].ki.dwFlags = KEYEVENTF_KEYUP;
    std::printf("posted=1 marked=%u\n", ::SendInput(2, presses, sizeof(INPUT)));
}

void post(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    ::PostMessageW(panel, message, wParam, lParam);
    markServed();
}

// Returns once the panel's thread has done it: other programs' calls on a
// window are carried out by the thread that owns it.
void place(HWND panel, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    ::SetWindowPos(panel, insertAfter, x, y, width, height, flags | SWP_NOACTIVATE);
    std::printf("placed=1\n");
}

// Both buttons "held" over the icon at client position (x, y), in the
// message alone.
void postChord(HWND panel, int x, int y) {
    post(panel, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(x, y));
}

// The same, with the panel's thread's key state saying both buttons are
// down: what GetKeyState would read there.
void chordThroughKeyState(HWND panel, int x, int y) {
    DWORD panelThread = ::GetWindowThreadProcessId(panel, nullptr);
    BOOL attached = ::AttachThreadInput(::GetCurrentThreadId(), panelThread, TRUE);
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_LBUTTON] = keys[VK_RBUTTON] = 0x80;
    BOOL set = ::SetKeyboardState(keys);
    postChord(panel, x, y);
    std::printf("attached=%d set=%d\n", attached, set);
}

// Keyboard events named like the buttons, as input: they press no button.
void chordThroughKeyboardInput(HWND panel, int x, int y) {
    INPUT presses[2]{};
    for (INPUT& input : presses) input.type = INPUT_KEYBOARD;
    presses[0].ki.wVk = VK_LBUTTON;
    presses[1].ki.wVk = VK_RBUTTON;
    UINT sent = ::SendInput(2, presses, sizeof(INPUT));
    postChord(panel, x, y);
    for (INPUT& input : presses) input.ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, presses, sizeof(INPUT));
    std::printf("sent=%u\n", sent);
}

HWND windowOfOurs() {
    return ::CreateWindowExW(0, L"STATIC", L"kestavo intruder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150,
                             nullptr, nullptr, nullptr, nullptr);
}

// Takes the panel into a window of ours (as its child, or owned by it) and
// ends at once: Windows destroys a window's children and owned windows with it.
void adoptAndLeave(HWND panel, bool asChild) {
    HWND ours = windowOfOurs();
    if (asChild) {
        std::printf("previous=%d\n", ::SetParent(panel, ours) != nullptr ? 1 : 0);
    } else {
        ::SetWindowLongPtrW(panel, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ours));
        std::printf("owner=%d\n", ::GetWindow(panel, GW_OWNER) == ours ? 1 : 0);
    }
}

// Takes the panel in as a child and stays until it has left again.
void adoptAndWait(HWND panel) {
    HWND ours = windowOfOurs();
    ::SetParent(panel, ours);
    DWORD waited = 0;
    while (::IsWindow(panel) && ::GetAncestor(panel, GA_PARENT) == ours && waited < kPatienceMs) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        ::Sleep(10);
        waited += 10;
    }
    std::printf("left=%d\n", ::GetAncestor(panel, GA_PARENT) != ours ? 1 : 0);
}

// A topmost window of ours shown over the middle of `target`, until one
// of the panel's windows lies over that point again; then the class of
// the window that lies there.
void windowOver(HWND target) {
    RECT r{};
    ::GetWindowRect(target, &r);
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND ours = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"kestavo intruder", WS_POPUP, middle.x - 50,
                                  middle.y - 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowPos(ours, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bool above = true;
    for (DWORD waited = 0; above && waited < kPatienceMs; waited += 10) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        above = ::WindowFromPoint(middle) == ours;
        if (above) ::Sleep(10);
    }
    wchar_t top[64] = L"none";
    if (HWND there = ::WindowFromPoint(middle)) ::GetClassNameW(there, top, 64);
    char name[64] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, top, -1, name, sizeof name, nullptr, nullptr);
    std::printf("covered=%d top=%s\n", above ? 0 : 1, name);
}

void addExStyle(HWND panel, LONG_PTR bits) {
    ::SetWindowLongPtrW(panel, GWL_EXSTYLE, ::GetWindowLongPtrW(panel, GWL_EXSTYLE) | bits);
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestavo_intruder [--cover|--tip] ACTION\n"
                 "  ACTION: close | endsession | post-close | post-sysclose | hide | minimize | notopmost |\n"
                 "          move | resize | quit-thread | quit-window | post-destroy | send-destroy | region |\n"
                 "          parent-and-leave | parent-and-wait | owner-and-leave | layered | child-style |\n"
                 "          disable | enable | window-over | display-change |\n"
                 "          post-chord X Y | keystate-chord X Y | keyboard-chord X Y |\n"
                 "          forge KIND TEXT | forge-click post|send X Y | backspaces | sendinput TEXT\n"
                 "  KIND: post-char | post-keydown | post-syskeydown | post-imechar | post-unichar |\n"
                 "        send-char | send-keydown | send-syskeydown | send-imechar (tests/win32/forged_keys.h)\n"
                 "  --cover: at the cover of the first monitor other than the primary\n"
                 "  --tip: at the close button's tip\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool atCover = argc > 1 && std::string(argv[1]) == "--cover";
    bool atTip = argc > 1 && std::string(argv[1]) == "--tip";
    if (atCover || atTip) {
        --argc;
        ++argv;
    }
    std::string action = argc > 1 ? argv[1] : "";
    // The cover and the tip are pushed at as the panel is.
    HWND panel = atCover ? ::FindWindowW(L"KestavoCover", nullptr)
                 : atTip ? ::FindWindowW(L"KestavoTip", nullptr)
                         : panelWindow();
    if (panel == nullptr) {
        std::printf("window=0\n");
        return 0;
    }
    bool atPoint = argc == 4;
    int x = atPoint ? std::atoi(argv[2]) : 0;
    int y = atPoint ? std::atoi(argv[3]) : 0;
    std::string given = argc > 2 ? argv[argc - 1] : "";
    std::wstring text(given.begin(), given.end());  // ASCII
    if (action == "close") {
        send(panel, WM_CLOSE, 0, 0);
    } else if (action == "endsession") {
        send(panel, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    } else if (action == "post-close") {
        post(panel, WM_CLOSE, 0, 0);
    } else if (action == "post-sysclose") {
        post(panel, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (action == "hide") {
        std::printf("wasvisible=%d\n", ::ShowWindow(panel, SW_HIDE) != FALSE ? 1 : 0);
    } else if (action == "minimize") {
        std::printf("wasvisible=%d\n", ::ShowWindow(panel, SW_MINIMIZE) != FALSE ? 1 : 0);
    } else if (action == "notopmost") {
        place(panel, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else if (action == "move") {
        place(panel, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else if (action == "resize") {
        place(panel, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    } else if (action == "quit-thread") {
        ::PostThreadMessageW(::GetWindowThreadProcessId(panel, nullptr), WM_QUIT, 0, 0);
        markServed();
    } else if (action == "quit-window") {
        post(panel, WM_QUIT, 0, 0);
    } else if (action == "post-destroy") {
        post(panel, WM_DESTROY, 0, 0);
    } else if (action == "send-destroy") {
        send(panel, WM_DESTROY, 0, 0);
        send(panel, WM_NCDESTROY, 0, 0);
    } else if (action == "region") {
        std::printf("set=%d\n", ::SetWindowRgn(panel, ::CreateRectRgn(0, 0, 0, 0), TRUE));
    } else if (action == "parent-and-leave") {
        adoptAndLeave(panel, true);
    } else if (action == "parent-and-wait") {
        adoptAndWait(panel);
    } else if (action == "owner-and-leave") {
        adoptAndLeave(panel, false);
    } else if (action == "layered") {
        // Invisible and click-through where a compositor honours it.
        addExStyle(panel, WS_EX_LAYERED | WS_EX_TRANSPARENT);
        std::printf("alpha=%d\n", ::SetLayeredWindowAttributes(panel, 0, 0, LWA_ALPHA));
    } else if (action == "child-style") {
        ::SetWindowLongPtrW(panel, GWL_STYLE, WS_CHILD | WS_VISIBLE);
        addExStyle(panel, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        std::printf("restyled=1\n");
    } else if (action == "disable") {
        std::printf("wasdisabled=%d\n", ::EnableWindow(panel, FALSE) != FALSE ? 1 : 0);
    } else if (action == "enable") {
        std::printf("wasdisabled=%d\n", ::EnableWindow(panel, TRUE) != FALSE ? 1 : 0);
    } else if (action == "window-over") {
        windowOver(panel);
    } else if (action == "display-change") {
        send(panel, WM_DISPLAYCHANGE, 32, MAKELPARAM(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    } else if (action == "post-chord" && atPoint) {
        postChord(panel, x, y);
    } else if (action == "keystate-chord" && atPoint) {
        chordThroughKeyState(panel, x, y);
    } else if (action == "keyboard-chord" && atPoint) {
        chordThroughKeyboardInput(panel, x, y);
    } else if (action == "forge" && argc == 4) {
        if (!kestavo::testing::forgeTyping(panel, argv[2], text)) return usage();
        markServed();
    } else if (action == "forge-click" && argc == 5) {
        kestavo::testing::forgeClick(panel, std::string(argv[2]) == "send", std::atoi(argv[3]), std::atoi(argv[4]));
        markServed();
    } else if (action == "backspaces") {
        kestavo::testing::floodBackspaces(panel);
    } else if (action == "sendinput" && argc == 3) {
        kestavo::testing::typeThroughSendInput(text);
    } else {
        return usage();
    }
    return 0;
}
