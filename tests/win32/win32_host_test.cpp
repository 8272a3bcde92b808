#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ios>
#include <string>

#include "platform/win32/gdi_painter.h"
#include "platform/win32/win32_host.h"
#include "tests/test_form.h"
#include "tests/test_names.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>
#include <imm.h>

namespace kestavo::win32 {
namespace {

// A real window of the runtime, pushed at the way another program could:
// it stays where the form stands, shown, and believes no posted button.
class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app_.setHost(window_);
        app_.start(form_);
        hwnd_ = reinterpret_cast<HWND>(window_.windowHandle());
        ASSERT_TRUE(::IsWindowVisible(hwnd_));
        ::GetWindowRect(hwnd_, &placed_);
        form_.take();
    }

    // Serves every message that is waiting, and those that serving them posts.
    static void serveWaitingMessages() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    bool inPlace() const {
        RECT now;
        ::GetWindowRect(hwnd_, &now);
        return ::EqualRect(&now, &placed_) != FALSE;
    }
    bool logged(const std::string& entry) {
        std::vector<std::string> log = form_.take();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    SteadyClock clock_;
    DesktopWatch watch_;
    Win32DesktopServices desktop_{watch_};
    GdiFonts fonts_;
    GdiTextMeasurer measurer_{fonts_};
    forms::Application app_{clock_, measurer_, forms::ScreenObject(15360, 11520), "Test"};
    Win32Host window_{::GetModuleHandleW(nullptr), app_, fonts_, 0, desktop_, watch_};
    testing::TestForm form_{app_};
    HWND hwnd_ = nullptr;
    RECT placed_{};
};

TEST_F(FormWindow, APostedMoveClaimsNoButtons) {
    ::PostMessageW(hwnd_, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(10, 10));
    serveWaitingMessages();
    EXPECT_TRUE(logged("move front 0 150,150")) << "the buttons that the input state does not hold";
}

// What another program posts or sends is no input: not a key, not a
// character, not a click on the default button.
TEST_F(FormWindow, PostedOrSentKeysCharactersAndClicksAreNoInput) {
    struct Forged {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const LPARAM onTheButton = MAKELPARAM(100, 100);
    const Forged forged[] = {
        {WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_SYSKEYDOWN, VK_RETURN, 0x201C0001}, {WM_KEYDOWN, 'D', 0x00200001},
        {WM_CHAR, 'a', 1},                   {WM_IME_CHAR, 'b', 1},                  {WM_UNICHAR, 'c', 1},
        {WM_LBUTTONDOWN, MK_LBUTTON, onTheButton}, {WM_LBUTTONUP, 0, onTheButton},
    };
    form_.SetFocus(form_.text);
    for (const Forged& f : forged) {
        ::PostMessageW(hwnd_, f.message, f.wParam, f.lParam);
        serveWaitingMessages();
        ::SendMessageW(hwnd_, f.message, f.wParam, f.lParam);
    }
    EXPECT_EQ(form_.take(), std::vector<std::string>{});
    EXPECT_EQ(form_.text.Text(), "");
}

// Keys come to the window as typed, through no input method.
TEST_F(FormWindow, HasNoInputMethod) { EXPECT_EQ(::ImmGetContext(hwnd_), nullptr); }

TEST_F(FormWindow, StaysShownWhenHidden) {
    ::ShowWindow(hwnd_, SW_HIDE);
    serveWaitingMessages();
    EXPECT_TRUE(::IsWindowVisible(hwnd_));
    EXPECT_TRUE(inPlace());
}

TEST_F(FormWindow, RefusesToBeMinimized) {
    for (int how : {SW_MINIMIZE, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_FORCEMINIMIZE}) {
        ::ShowWindow(hwnd_, how);
        serveWaitingMessages();
        EXPECT_FALSE(::IsIconic(hwnd_)) << how;
        EXPECT_TRUE(::IsWindowVisible(hwnd_)) << how;
        EXPECT_TRUE(inPlace()) << how;
    }
}

// A change that no message tells of is undone on the next tick.
TEST_F(FormWindow, ComesBackOnTheNextTick) {
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    for (LONG_PTR changed : {style | WS_MINIMIZE, style | WS_MAXIMIZE, style & ~WS_VISIBLE}) {
        ::SetWindowLongPtrW(hwnd_, GWL_STYLE, changed);
        ::SendMessageW(hwnd_, WM_TIMER, 1, 0);
        serveWaitingMessages();
        EXPECT_FALSE(::IsIconic(hwnd_)) << std::hex << changed;
        EXPECT_FALSE(::IsZoomed(hwnd_)) << std::hex << changed;
        EXPECT_TRUE(::IsWindowVisible(hwnd_)) << std::hex << changed;
        EXPECT_TRUE(inPlace()) << std::hex << changed;
    }
}

TEST_F(FormWindow, RefusesToBeMaximizedMovedOrSized) {
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ::ShowWindow(hwnd_, SW_MAXIMIZE);
    serveWaitingMessages();
    EXPECT_FALSE(::IsZoomed(hwnd_));
    EXPECT_TRUE(inPlace());
    ::SetWindowPos(hwnd_, nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
    ::MoveWindow(hwnd_, 1, 2, 3, 4, TRUE);
    serveWaitingMessages();
    EXPECT_TRUE(inPlace());
}

// What another program can do to the window, in this process's words.
struct Push {
    const char* name;
    std::function<void(HWND window, HWND other)> apply;
    friend void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }
};

class PushedWindow : public FormWindow, public ::testing::WithParamInterface<Push> {
protected:
    void TearDown() override {
        if (other_ != nullptr) ::DestroyWindow(other_);
    }
    HWND other_ = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                    nullptr, nullptr);
};

// Refused before it happens, or put back at the next look (posted by the
// message that tells of it, or the next tick): the window is a plain,
// enabled, shown popup of the desktop's, in place, whatever was done.
// A window taken in as a child is made anew.
TEST_P(PushedWindow, IsKeptAsMade) {
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    GetParam().apply(hwnd_, other_);
    serveWaitingMessages();
    ::SendMessageW(reinterpret_cast<HWND>(window_.windowHandle()), WM_TIMER, 1, 0);
    serveWaitingMessages();
    HWND now = reinterpret_cast<HWND>(window_.windowHandle());
    ASSERT_TRUE(::IsWindow(now));
    RECT box;
    EXPECT_EQ(::GetWindowRgnBox(now, &box), ERROR) << "no region";
    EXPECT_EQ(::GetAncestor(now, GA_PARENT), ::GetDesktopWindow());
    EXPECT_EQ(::GetWindow(now, GW_OWNER), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(now, GWL_STYLE), style);
    EXPECT_EQ(::GetWindowLongPtrW(now, GWL_EXSTYLE), exStyle);
    EXPECT_TRUE(::IsWindowVisible(now));
    hwnd_ = now;
    EXPECT_TRUE(inPlace());
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, PushedWindow,
    ::testing::Values(
        Push{"AnEmptyRegion", [](HWND w, HWND) { ::SetWindowRgn(w, ::CreateRectRgn(0, 0, 0, 0), TRUE); }},
        Push{"LayeredAndTransparent",
             [](HWND w, HWND) {
                 ::SetWindowLongPtrW(w, GWL_EXSTYLE,
                                     ::GetWindowLongPtrW(w, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
                 ::SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA);
             }},
        Push{"AChildsStyle", [](HWND w, HWND) { ::SetWindowLongPtrW(w, GWL_STYLE, WS_CHILD | WS_VISIBLE); }},
        Push{"Disabled", [](HWND w, HWND) { ::EnableWindow(w, FALSE); }},
        Push{"AnOwner", [](HWND w, HWND other) { ::SetWindowLongPtrW(w, GWLP_HWNDPARENT, (LONG_PTR)other); }},
        Push{"AParent", [](HWND w, HWND other) { ::SetParent(w, other); }},
        Push{"WmDestroySent", [](HWND w, HWND) { ::SendMessageW(w, WM_DESTROY, 0, 0); }},
        Push{"WmNcDestroyPosted", [](HWND w, HWND) { ::PostMessageW(w, WM_NCDESTROY, 0, 0); }}),
    kestavo::testing::caseName<Push>);

}  // namespace
}  // namespace kestavo::win32
