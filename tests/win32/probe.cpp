// Reports from outside what Windows says about a running kestavo.exe, for
// the end-to-end test: one line of key=value pairs per call.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HWND panelWindow() { return ::FindWindowW(L"KestavoForm", nullptr); }

void printState() {
    HWND panel = panelWindow();
    RECT window{};
    bool topmost = false;
    if (panel != nullptr) {
        ::GetWindowRect(panel, &window);
        topmost = (::GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }
    RECT clip{};
    ::GetClipCursor(&clip);
    BOOL saver = FALSE;
    ::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &saver, 0);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    std::printf("window=%d rect=%ld,%ld,%ld,%ld topmost=%d clip=%ld,%ld,%ld,%ld saver=%d cursor=%ld,%ld "
                "screen=%d,%d\n",
                panel != nullptr ? 1 : 0, window.left, window.top, window.right, window.bottom, topmost ? 1 : 0,
                clip.left, clip.top, clip.right, clip.bottom, saver ? 1 : 0, cursor.x, cursor.y,
                ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}

// A message the panel handles; prints its answer and whether it still stands.
void send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND panel = panelWindow();
    if (panel == nullptr) {
        std::printf("window=0\n");
        return;
    }
    DWORD_PTR answer = 0;
    LRESULT delivered = ::SendMessageTimeoutW(panel, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer);
    ::Sleep(300);
    std::printf("delivered=%d answer=%llu window=%d\n", delivered != 0 ? 1 : 0,
                static_cast<unsigned long long>(answer), ::IsWindow(panel) ? 1 : 0);
}

// The about box: a dialog owned by the panel; its title and prompt lines.
void printMessageBox() {
    HWND panel = panelWindow();
    HWND box = nullptr;
    while ((box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        if (::GetWindow(box, GW_OWNER) == panel) break;
    }
    if (box == nullptr) {
        std::printf("box=0\n");
        return;
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(box, title, 256);
    char utf8[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("box=1 title=%s\n", utf8);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "state";
    if (command == "state") {
        printState();
    } else if (command == "close") {
        send(WM_CLOSE, 0, 0);
    } else if (command == "endsession") {
        send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    } else if (command == "messagebox") {
        printMessageBox();
    } else {
        std::fprintf(stderr, "usage: kestavo_probe [state|close|endsession|messagebox]\n");
        return 2;
    }
    return 0;
}
