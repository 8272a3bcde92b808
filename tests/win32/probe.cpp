// Reports from outside what Windows says about a running kestavo.exe, for
// the end-to-end test: one line of key=value pairs per call. It never acts
// on the panel (kestavo_intruder does), but for dismissing the about box.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/panel_window.h"

namespace {

using kestavo::testing::panelWindow;
using Clock = std::chrono::steady_clock;

// Generous: a busy machine may take long, a state that comes never times out early.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr DWORD kPollMs = 10;

struct Field {
    std::string name;
    std::string value;
};

std::string text(const char* format, long a, long b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
std::string rect(const RECT& r) {
    return text("%ld,%ld", r.left, r.top) + "," + text("%ld,%ld", r.right, r.bottom);
}

// The covers of the monitors other than the primary, shown: how many, and
// where, as LEFT,TOP,RIGHT,BOTTOM joined by "/".
std::pair<int, std::string> covers() {
    int count = 0;
    std::string where;
    HWND cover = nullptr;
    while ((cover = ::FindWindowExW(nullptr, cover, L"KestavoCover", nullptr)) != nullptr) {
        if (!::IsWindowVisible(cover)) continue;
        RECT r{};
        ::GetWindowRect(cover, &r);
        if (count++ > 0) where += "/";
        where += rect(r);
    }
    return {count, where.empty() ? "none" : where};
}

// The monitors other than the primary, as Windows places them, in the
// covers' form: what the covers must match.
BOOL CALLBACK addOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY) != 0) return TRUE;
    auto& where = *reinterpret_cast<std::string*>(data);
    if (!where.empty()) where += "/";
    where += rect(info.rcMonitor);
    return TRUE;
}
std::string otherMonitors() {
    std::string where;
    ::EnumDisplayMonitors(nullptr, nullptr, addOtherMonitor, reinterpret_cast<LPARAM>(&where));
    return where.empty() ? "none" : where;
}

// Wine keeps the screen-saver flag that a process first read for the rest
// of its life, so a probe that waits would never see it change: where Wine
// keeps the flag for every process, it is read there each time.
bool screenSaverRunning() {
    wchar_t value[4] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Temporary System Parameters\\Control Panel\\Desktop",
                       L"WINE_ScreenSaverRunning", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS) {
        return value[0] == L'1';
    }
    BOOL running = FALSE;
    ::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// The close button's tip, shown: a window of its own, owned by the panel,
// that never takes the activation; "none" for its rectangle when it hides.
struct Tip {
    bool shown = false;
    std::string where = "none";
    bool owned = false;
    bool inert = false;  // a topmost tool window that takes no activation
};
Tip tip(HWND panel) {
    HWND window = ::FindWindowW(L"KestavoTip", nullptr);
    Tip t;
    if (window == nullptr || !::IsWindowVisible(window)) return t;
    RECT r{};
    ::GetWindowRect(window, &r);
    LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    constexpr LONG_PTR kInert = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    return {true, rect(r), panel != nullptr && ::GetWindow(window, GW_OWNER) == panel, (exStyle & kInert) == kInert};
}

std::vector<Field> state() {
    HWND panel = panelWindow();
    RECT window{};
    bool topmost = false;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    RECT regionBox{};
    if (panel != nullptr) {
        ::GetWindowRect(panel, &window);
        style = ::GetWindowLongPtrW(panel, GWL_STYLE);
        exStyle = ::GetWindowLongPtrW(panel, GWL_EXSTYLE);
        topmost = (exStyle & WS_EX_TOPMOST) != 0;
    }
    bool region = panel != nullptr && ::GetWindowRgnBox(panel, &regionBox) != ERROR;
    RECT clip{};
    ::GetClipCursor(&clip);
    bool saver = screenSaverRunning();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // The buttons that the system has seen go down, in the runtime's bits.
    auto down = [](int button) { return (::GetAsyncKeyState(button) & 0x8000) != 0; };
    int buttons = (down(VK_LBUTTON) ? 1 : 0) | (down(VK_RBUTTON) ? 2 : 0) | (down(VK_MBUTTON) ? 4 : 0);
    std::pair<int, std::string> shownCovers = covers();
    Tip shownTip = tip(panel);
    return {{"window", flag(panel != nullptr)},
            {"rect", rect(window)},
            {"topmost", flag(topmost)},
            {"visible", flag(panel != nullptr && ::IsWindowVisible(panel))},
            {"iconic", flag(panel != nullptr && ::IsIconic(panel))},
            {"foreground", flag(panel != nullptr && ::GetForegroundWindow() == panel)},
            {"clip", rect(clip)},
            {"saver", flag(saver)},
            {"cursor", text("%ld,%ld", cursor.x, cursor.y)},
            {"buttons", std::to_string(buttons)},
            {"screen", text("%ld,%ld", ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))},
            // What no other program may change: a plain, enabled popup of the desktop's.
            {"popup", flag(panel != nullptr && (style & WS_POPUP) != 0 && (style & WS_CHILD) == 0)},
            {"enabled", flag(panel != nullptr && (style & WS_DISABLED) == 0)},
            {"seethrough", flag((exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) != 0)},
            {"region", flag(region)},
            {"owned", flag(panel != nullptr && ::GetWindow(panel, GW_OWNER) != nullptr)},
            {"covers", std::to_string(shownCovers.first)},
            {"coverrects", shownCovers.second},
            {"tip", flag(shownTip.shown)},
            {"tiprect", shownTip.where},
            {"tipowned", flag(shownTip.owned)},
            {"tipinert", flag(shownTip.inert)}};
}

void print(const std::vector<Field>& fields) {
    std::string line;
    for (const Field& f : fields) line += (line.empty() ? "" : " ") + f.name + "=" + f.value;
    std::printf("%s\n", line.c_str());
}

// A condition on the state: NAME=VALUE or NAME!=VALUE.
bool holds(const std::vector<Field>& fields, const std::string& condition) {
    std::size_t at = condition.find('=');
    if (at == std::string::npos || at == 0) return false;
    bool negated = condition[at - 1] == '!';
    std::string name = condition.substr(0, negated ? at - 1 : at);
    std::string value = condition.substr(at + 1);
    for (const Field& f : fields) {
        if (f.name == name) return (f.value == value) != negated;
    }
    return false;
}

// Polls the state until every condition holds, then prints it; prints the
// last state it saw, marked timedout=1, if that does not happen in time.
void waitFor(int count, char** conditions) {
    auto deadline = Clock::now() + kPatience;
    for (;;) {
        std::vector<Field> fields = state();
        bool all = true;
        for (int i = 0; i < count; ++i) all = all && holds(fields, conditions[i]);
        bool late = !all && Clock::now() > deadline;
        if (all || late) {
            if (late) fields.push_back({"timedout", "1"});
            print(fields);
            return;
        }
        ::Sleep(kPollMs);
    }
}

std::string utf8Of(const wchar_t* wide) {
    char utf8[2048] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// A message box: the panel's own (the about box), or one that no panel
// owns, as a program shows before or instead of its panel.
// It counts once it shows its prompt: a box is made before its text.
HWND messageBoxOf(bool panelsOwn) {
    HWND panel = panelWindow();
    if (panelsOwn && panel == nullptr) return nullptr;
    HWND box = nullptr;
    while ((box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        HWND owner = ::GetWindow(box, GW_OWNER);
        bool shown = ::IsWindowVisible(box) && ::GetWindowTextLengthW(::GetDlgItem(box, 0xFFFF)) > 0;
        if (shown && (panelsOwn ? owner == panel : owner == nullptr)) return box;
    }
    return nullptr;
}

// A message box, once it shows: its title, and its prompt with each
// carriage return shown as "|", each line feed as "~" and each blank as
// "_". Then it is dismissed, and gone when this returns. The panel's own
// box is waited for only while a panel runs.
void messageBox(bool panelsOwn) {
    auto deadline = Clock::now() + kPatience;
    HWND box = nullptr;
    while ((box = messageBoxOf(panelsOwn)) == nullptr && (!panelsOwn || panelWindow() != nullptr) &&
           Clock::now() < deadline) {
        ::Sleep(kPollMs);
    }
    if (box == nullptr) {
        std::printf("box=0 window=%d\n", panelWindow() != nullptr ? 1 : 0);
        return;
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(box, title, 256);
    wchar_t prompt[1024] = {};
    ::GetDlgItemTextW(box, 0xFFFF, prompt, 1024);  // a message box's static text
    std::string shown = utf8Of(prompt);
    for (char& c : shown) {
        if (c == '\r') c = '|';
        if (c == '\n') c = '~';
        if (c == ' ') c = '_';
    }
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    while (::IsWindow(box) && Clock::now() < deadline) ::Sleep(kPollMs);
    std::printf("box=1 title=%s prompt=%s gone=%d window=%d\n", utf8Of(title).c_str(), shown.c_str(),
                ::IsWindow(box) ? 0 : 1, panelWindow() != nullptr ? 1 : 0);
}

// How many pixels of the screen rectangle have the colour, once the count
// is at least (ge) or at most (le) the bound.
void countColour(int x, int y, int width, int height, COLORREF rgb, bool atLeast, long bound) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::uint32_t wanted = (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb);
    auto deadline = Clock::now() + kPatience;
    long count = 0;
    for (;;) {
        ::BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        ::GdiFlush();
        count = 0;
        for (int i = 0; i < width * height; ++i) count += (pixels[i] & 0x00FFFFFF) == wanted ? 1 : 0;
        if ((atLeast ? count >= bound : count <= bound) || Clock::now() > deadline) break;
        ::Sleep(kPollMs);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    ::ReleaseDC(nullptr, screen);
    std::printf("count=%ld\n", count);
}

// Key watching: the hook installed first runs last, after the panel's.
LRESULT CALLBACK watchKeys(int code, WPARAM message, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        std::printf("key=%02lx %s\n", key.vkCode, (key.flags & LLKHF_UP) != 0 ? "up" : "down");
        std::fflush(stdout);
    }
    return ::CallNextHookEx(nullptr, code, message, lParam);
}

// Prints every key event that reaches the hook chain's end, until killed.
// Its small window takes the keys when no panel runs: Wine sees only the
// keys that X gives one of its windows.
int keyWatch() {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"kestavo key watch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
    HHOOK hook = ::SetWindowsHookExW(WH_KEYBOARD_LL, &watchKeys, ::GetModuleHandleW(nullptr), 0);
    if (window == nullptr || hook == nullptr) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}

// The event log's descriptions of the ids 1 to 5 in a program's message
// table, as the Event Viewer formats them with the insertion "WORDS":
// ID=TEXT each, blanks shown as "_", "none" where an id has no message.
void eventMessages(const std::wstring& program) {
    HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::string line;
    for (DWORD id = 1; id <= 5; ++id) {
        DWORD_PTR insertions[] = {reinterpret_cast<DWORD_PTR>(L"WORDS")};
        wchar_t shown[256] = {};
        DWORD length = module == nullptr
                           ? 0
                           : ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id, 0,
                                              shown, 256, reinterpret_cast<va_list*>(insertions));
        std::string text = length == 0 ? "none" : utf8Of(shown);
        for (char& c : text) {
            if (c == ' ') c = '_';
        }
        if (id > 1) line += ' ';
        line.append(std::to_string(id)).append("=").append(text);
    }
    if (module != nullptr) ::FreeLibrary(module);
    std::printf("%s\n", line.c_str());
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestavo_probe state | wait NAME=VALUE|NAME!=VALUE... | monitors | messagebox | unowned-box |\n"
                 "                     fileicons EXE | eventmessages EXE |\n"
                 "                     colour X Y W H RRGGBB ge|le N | keys\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "state";
    if (command == "state") {
        print(state());
    } else if (command == "wait" && argc > 2) {
        waitFor(argc - 2, argv + 2);
    } else if (command == "monitors") {
        std::printf("monitors=%s\n", otherMonitors().c_str());
    } else if (command == "messagebox") {
        messageBox(true);
    } else if (command == "unowned-box") {
        messageBox(false);
    } else if (command == "fileicons" && argc > 2) {
        std::wstring path(argv[2], argv[2] + std::strlen(argv[2]));
        std::printf("icons=%u\n", ::ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0));
    } else if (command == "eventmessages" && argc > 2) {
        eventMessages(std::wstring(argv[2], argv[2] + std::strlen(argv[2])));
    } else if (command == "colour" && argc == 9) {
        auto hex = static_cast<unsigned long>(std::strtoul(argv[6], nullptr, 16));
        COLORREF rgb = RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
        countColour(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), rgb,
                    std::strcmp(argv[7], "ge") == 0, std::atol(argv[8]));
    } else if (command == "keys") {
        return keyWatch();
    } else {
        return usage();
    }
    return 0;
}
