#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/screen_covers.h"
#include "tests/printers.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

using forms::PixelRect;

constexpr forms::Color kGrey = 0x007E7D7C;
constexpr PixelRect kLeft{-1280, 0, 1280, 1024};
constexpr PixelRect kRight{1024, 0, 1920, 1080};
constexpr PixelRect kAbove{0, -600, 800, 600};

PixelRect placeOf(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void serveWaitingMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

class Covers : public ::testing::Test {
protected:
    std::vector<PixelRect> places() const {
        std::vector<PixelRect> all;
        for (HWND window : covers_.windows()) all.push_back(placeOf(window));
        return all;
    }
    int changes_ = 0;
    ScreenCovers covers_{::GetModuleHandleW(nullptr), [this] { ++changes_; }};
};

// Monitors come and go while locked: the covers follow, each at its
// monitor's exact place, shown, topmost, disabled and never active.
TEST_F(Covers, FollowTheMonitorsAsTheyComeAndGo) {
    covers_.cover({kLeft, kRight}, kGrey);
    EXPECT_EQ(places(), (std::vector<PixelRect>{kLeft, kRight}));
    for (HWND window : covers_.windows()) {
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_FALSE(::IsWindowEnabled(window));
        EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(::GetForegroundWindow(), window);
    }
    covers_.cover({kRight}, kGrey);
    EXPECT_EQ(places(), (std::vector<PixelRect>{kRight}));
    covers_.cover({kRight, kLeft, kAbove}, kGrey);
    EXPECT_EQ(places(), (std::vector<PixelRect>{kRight, kLeft, kAbove}));
    covers_.uncover();
    EXPECT_TRUE(covers_.windows().empty());
}

TEST_F(Covers, ComeBackWhenPushedAtOrDestroyed) {
    covers_.cover({kLeft, kRight}, kGrey);
    std::vector<HWND> windows = covers_.windows();
    ::ShowWindow(windows[0], SW_HIDE);
    ::SetWindowPos(windows[1], nullptr, 5, 5, 50, 50, SWP_NOZORDER);
    ::EnableWindow(windows[1], TRUE);
    serveWaitingMessages();
    EXPECT_GT(changes_, 0) << "their messages told of it";
    EXPECT_TRUE(covers_.disturbed());
    covers_.keep();
    EXPECT_FALSE(covers_.disturbed());
    EXPECT_EQ(places(), (std::vector<PixelRect>{kLeft, kRight}));
    ::DestroyWindow(covers_.windows()[0]);
    EXPECT_TRUE(covers_.disturbed());
    covers_.keep();
    EXPECT_EQ(places(), (std::vector<PixelRect>{kLeft, kRight})) << "made anew";
    EXPECT_TRUE(::IsWindowVisible(covers_.windows()[0]));
}

TEST_F(Covers, OneMonitorMakesNoWindow) {
    covers_.cover({}, kGrey);
    EXPECT_TRUE(covers_.windows().empty());
    EXPECT_FALSE(covers_.disturbed());
}

}  // namespace
}  // namespace kestavo::win32
