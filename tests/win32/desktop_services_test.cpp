#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/win32/release_clip.h"
#include "platform/win32/win32_desktop_services.h"
#include "tests/printers.h"
#include "tests/test_names.h"

// Last: windows.h has macros named like the project's constants.
#include <windows.h>

namespace kestavo::win32 {
namespace {

// With the cursor free on a single monitor this is the whole screen, so the tests can compare it
// with wholeScreen().
RECT clip() {
    RECT r{};
    ::GetClipCursor(&r);
    return r;
}
bool screenSaverRunning() {
    BOOL running = FALSE;
    ::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}
RECT wholeScreen() { return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

// The calls change the whole desktop: every test leaves it unconfined and clear.
class RealDesktop : public ::testing::Test {
protected:
    // Uses the system's calls directly, so that it also clears a flag which a test set behind the
    // back of desktop_.
    void TearDown() override {
        RECT screen = wholeScreen();
        ::ClipCursor(&screen);
        UINT previous = 0;
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
    }
    // Declared before desktop_, which is constructed from it: members are built in this order and
    // destroyed in reverse.
    DesktopWatch watch_;
    Win32DesktopServices desktop_{watch_};
};

TEST_F(RealDesktop, ConfinesTheCursorAndCrashReleaseWidensIt) {
    ClipRect panel{100, 50, 385, 203};
    desktop_.ClipCursor(&panel);
    RECT now = clip();
    EXPECT_EQ(now.left, 100);
    EXPECT_EQ(now.top, 50);
    EXPECT_EQ(now.right, 385);
    EXPECT_EQ(now.bottom, 203);
    desktop_.releaseLeftovers();
    RECT screen = wholeScreen();
    now = clip();
    EXPECT_TRUE(::EqualRect(&now, &screen));
}

TEST_F(RealDesktop, SetsTheScreenSaverFlagAndCrashReleaseClearsIt) {
    std::int32_t previous = 0;
    // The -1 turns into 0xFFFFFFFF; for this flag any value but zero means set.
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &previous, 0);
    EXPECT_TRUE(screenSaverRunning());
    desktop_.releaseLeftovers();
    EXPECT_FALSE(screenSaverRunning());
}

TEST_F(RealDesktop, CrashReleaseLeavesWhatItDidNotSet) {
    UINT previous = 0;
    ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &previous, 0);
    std::int32_t ours = 0;
    // The panel sets and clears its own flag, and then the test sets the flag again as another
    // program would. The release has to tell from the panel's own history that this flag is not
    // its to clear.
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &ours, 0);
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &ours, 0);
    ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &previous, 0);
    desktop_.releaseLeftovers();
    EXPECT_TRUE(screenSaverRunning()) << "the panel released its own lock already";
}

// Another program's flag (a real screen saver, a panel that was killed) is
// not this panel's to clear; its own lock's flag is.
TEST_F(RealDesktop, ClearsTheScreenSaverFlagOnlyAfterSettingItItself) {
    UINT previous = 0;
    ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &previous, 0);
    // A value that neither state would give, so the 0 expected below proves a write. It is 0 even
    // though the system's flag is on at that moment.
    std::int32_t ours = -5;
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &ours, 0);
    EXPECT_TRUE(screenSaverRunning());
    EXPECT_EQ(ours, 0) << "the previous state still written back";
    // Once the panel has set the flag itself, clearing it works, although the flag was already on
    // before.
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &ours, 0);
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &ours, 0);
    EXPECT_FALSE(screenSaverRunning());
}

TEST_F(RealDesktop, WithholdsTheTaskSwitchingKeysExactlyWhileTheScreenSaverFlagIsSet) {
    EXPECT_FALSE(desktop_.withholdsTaskSwitching());
    std::int32_t previous = 0;
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &previous, 0);
    EXPECT_TRUE(desktop_.withholdsTaskSwitching());
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &previous, 0);
    EXPECT_TRUE(desktop_.withholdsTaskSwitching()) << "set twice, still one hook";
    // Setting does not nest: one clear undoes both sets.
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
    EXPECT_FALSE(desktop_.withholdsTaskSwitching());
}

TEST_F(RealDesktop, CrashReleaseGivesTheTaskSwitchingKeysBack) {
    std::int32_t previous = 0;
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &previous, 0);
    desktop_.releaseLeftovers();
    EXPECT_FALSE(desktop_.withholdsTaskSwitching());
}

// Wine on Xvfb has one monitor: the release's confinement is the one asked for.
TEST_F(RealDesktop, OnOneMonitorTheReleaseConfinesToThePrimaryScreen) {
    RECT screen = wholeScreen();
    ClipRect panel{100, 50, 385, 203};
    desktop_.ClipCursor(&panel);
    // With one monitor the primary screen and the whole desktop are the same rectangle, so
    // widening changes nothing.
    ClipRect primary{0, 0, screen.right, screen.bottom};
    desktop_.ClipCursor(&primary);
    RECT now = clip();
    EXPECT_TRUE(::EqualRect(&now, &screen));
}

// A desktop's monitors as GetSystemMetrics reports them: the primary
// screen's size, and the virtual screen's corner and size.
struct Monitors {
    const char* name;
    int width, height;
    int left, top, wholeWidth, wholeHeight;
    const char* released;  // the release's confinement, LEFT,TOP,RIGHT,BOTTOM
    friend void PrintTo(const Monitors& c, std::ostream* os) { *os << c.name; }
};
const Monitors* measured = nullptr;
int metricOf(int index) {
    switch (index) {
    case SM_CXSCREEN: return measured->width;
    case SM_CYSCREEN: return measured->height;
    case SM_XVIRTUALSCREEN: return measured->left;
    case SM_YVIRTUALSCREEN: return measured->top;
    case SM_CXVIRTUALSCREEN: return measured->wholeWidth;
    case SM_CYVIRTUALSCREEN: return measured->wholeHeight;
    default: return 0;
    }
}
std::string text(const ClipRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ReleaseClip : public ::testing::TestWithParam<Monitors> {};

// The release asks for the whole primary screen and gets the rectangle
// around every monitor, read from the system's metrics as the desktop
// services read them; a lock's panel is confined as asked.
TEST_P(ReleaseClip, WidensTheWholePrimaryScreenToTheRectangleAroundEveryMonitor) {
    const Monitors& c = GetParam();
    measured = &c;
    Screens screens = readScreens(&metricOf);
    ClipRect release{0, 0, c.width, c.height};
    EXPECT_EQ(text(clipToApply(release, screens.primary, screens.wholeDesktop)), c.released);
    ClipRect panel{369, 307, 654, 460};
    EXPECT_EQ(text(clipToApply(panel, screens.primary, screens.wholeDesktop)), text(panel));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ReleaseClip,
    ::testing::Values(Monitors{"one monitor", 1024, 768, 0, 0, 1024, 768, "0,0,1024,768"},
                      Monitors{"two side by side", 1024, 768, 0, 0, 2048, 768, "0,0,2048,768"},
                      Monitors{"three side by side", 1024, 768, 0, 0, 3072, 768, "0,0,3072,768"},
                      Monitors{"the second on the left", 1920, 1080, -1280, 0, 3200, 1080, "-1280,0,1920,1080"},
                      Monitors{"the second above and right", 1920, 1080, 0, -600, 2720, 1680, "0,-600,2720,1080"}),
    kestavo::testing::caseName<Monitors>);

TEST_F(RealDesktop, MakesAWindowTopmostWithoutMovingIt) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 40, 30, 20, 10, nullptr, nullptr, nullptr,
                                    nullptr);
    ASSERT_NE(window, nullptr);
    // The zeros for position and size must have no effect: the window was created at 40 with width
    // 20 and has to keep both.
    desktop_.SetWindowPos(reinterpret_cast<std::intptr_t>(window), -1, 0, 0, 0, 0, 3);
    EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT r{};
    ::GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right - r.left, 20);
    ::DestroyWindow(window);
}

}  // namespace
}  // namespace kestavo::win32
