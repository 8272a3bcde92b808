// Reports from outside what Windows says about a running kestavo.exe, for
// the end-to-end test: one line of key=value pairs per call.
#include <windows.h>
#include <shellapi.h>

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

std::string utf8Of(const wchar_t* text) {
    char utf8[2048] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// The about box: a dialog owned by the panel; its title, and its prompt
// with each carriage return shown as "|" and each line feed as "~".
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
    wchar_t prompt[1024] = {};
    ::GetDlgItemTextW(box, 0xFFFF, prompt, 1024);  // a message box's static text
    std::string text = utf8Of(prompt);
    for (char& c : text) {
        if (c == '\r') c = '|';
        if (c == '\n') c = '~';
        if (c == ' ') c = '_';
    }
    std::printf("box=1 title=%s prompt=%s\n", utf8Of(title).c_str(), text.c_str());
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
    } else if (command == "fileicons" && argc > 2) {
        std::wstring path(argv[2], argv[2] + std::strlen(argv[2]));
        std::printf("icons=%u\n", ::ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0));
    } else {
        std::fprintf(stderr, "usage: kestavo_probe [state|close|endsession|messagebox|fileicons EXE]\n");
        return 2;
    }
    return 0;
}
