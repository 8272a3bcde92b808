// Another program on the desktop that tries to get past a locked panel
// without the password, for the end-to-end test. Each action is one call
// with what any program may do; the test then looks at what it left.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// Posted, then F1 behind it: posted messages are served in order, so once
// the about box shows (kestavo_probe messagebox), the panel has served this one.
void post(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    ::PostMessageW(panel, message, wParam, lParam);
    ::PostMessageW(panel, WM_KEYDOWN, VK_F1, 1);
    std::printf("posted=1\n");
}

// Returns once the panel's thread has done it: other programs' calls on a
// window are carried out by the thread that owns it.
void place(HWND panel, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    ::SetWindowPos(panel, insertAfter, x, y, width, height, flags | SWP_NOACTIVATE);
    std::printf("placed=1\n");
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestavo_intruder close | endsession | post-close | post-sysclose | post-chord X Y |\n"
                 "                        hide | minimize | notopmost | move | resize\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string action = argc > 1 ? argv[1] : "";
    HWND panel = panelWindow();
    if (panel == nullptr) {
        std::printf("window=0\n");
        return 0;
    }
    if (action == "close") {
        send(panel, WM_CLOSE, 0, 0);
    } else if (action == "endsession") {
        send(panel, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    } else if (action == "post-close") {
        post(panel, WM_CLOSE, 0, 0);
    } else if (action == "post-sysclose") {
        post(panel, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (action == "post-chord" && argc == 4) {
        // Both buttons "held" over the icon, in the message alone.
        post(panel, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(std::atoi(argv[2]), std::atoi(argv[3])));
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
    } else {
        return usage();
    }
    return 0;
}
