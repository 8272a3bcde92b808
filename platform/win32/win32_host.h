#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/forms/application.h"
#include "platform/win32/desktop_watch.h"
#include "platform/win32/gdi_painter.h"
#include "platform/win32/min_max_refusal.h"
#include "platform/win32/screen_covers.h"
#include "platform/win32/timer_arming.h"
#include "platform/win32/tooltip_window.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/kept_window.h"

struct HWND__;
struct HBITMAP__;
struct HICON__;
struct HINSTANCE__;

namespace kestavo::win32 {

// The runtime's clock: milliseconds of the system's steady counter.
class SteadyClock : public forms::Clock {
public:
    std::int64_t nowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// The form's window: a borderless popup, kept as made whatever another
// program does to it (kept_window.h), painted through GDI, with its
// messages turned into the runtime's input, timers and close requests.
// Keys and clicks count only when the keyboard and the mouse made them
// (desktop_watch.h), and a key's text is read from the key itself: what
// other programs post or send is no input.
// While the form covers the primary screen, the other monitors are covered
// too (screen_covers.h).
//
// Only the program ends itself: a quit, destroy or close message that the
// program did not decide on ends nothing, and a window destroyed behind
// its back is made anew, locked as it was.
//
// Every effect of the lock is a standing state that messages, WinEvents or
// the mouse hook report lost (desktop_watch.h), so a timer that asks for
// less than the display's floor (Timer1) ticks when such a report finds an
// effect gone, else once a second; while an effect does not hold it ticks
// at the floor. Other timers keep their intervals, and no flood of
// messages holds a timer back.
class Win32Host : public forms::Host {
public:
    Win32Host(HINSTANCE__* instance, forms::Application& app, GdiFonts& fonts, int iconResource,
                Win32DesktopServices& desktop, DesktopWatch& watch);
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    std::intptr_t windowHandle() const override { return reinterpret_cast<std::intptr_t>(hwnd_); }
    void windowGeometryChanged() override;
    void showWindow() override;
    void invalidate(const forms::PixelRect& windowRect) override;
    int messageBox(const forms::MessageBoxRequest& request) override;
    void showTooltip(const forms::Tooltip* tip) override;

    // Serves messages until the program ends; returns its exit status.
    int run();

    // Test-only: the key makes run() call `action` outside any window
    // procedure, where an exception reaches the process's last handler.
    void onKeyOutsideHandlers(int virtualKey, std::function<void()> action);

private:
    static std::intptr_t __stdcall windowProc(HWND__* hwnd, unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam) noexcept;
    bool create();
    void windowLost();
    void remake();
    std::intptr_t handle(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // What is left of an event once the runtime has it: nothing, or the
    // system's default handling.
    enum class Served { Done, ThenDefault };
    std::optional<Served> serveEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    std::optional<std::intptr_t> answerWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void mouseMove(std::uintptr_t wParam, std::intptr_t lParam);
    void mouseLeft();
    void mouseButton(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    Served key(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    std::string typedText(std::uintptr_t wParam, std::intptr_t lParam, wchar_t packetCharacter);
    void paint();
    void coverOtherMonitors();
    void displayChanged();
    void checkSoon();
    void keepEverything();
    void afterEvent();
    void end(int status);

    HINSTANCE__* instance_;
    forms::Application& app_;
    GdiFonts& fonts_;
    Win32DesktopServices& desktop_;
    DesktopWatch& watch_;
    HICON__* bigIcon_ = nullptr;
    HICON__* smallIcon_ = nullptr;
    HWND__* hwnd_ = nullptr;
    KeptWindow kept_;
    MinMaxRefusal minMaxRefusal_;
    ScreenCovers covers_;
    TooltipWindow tip_;
    // Asked to hear when the pointer leaves the window.
    bool trackingLeave_ = false;
    HBITMAP__* backBuffer_ = nullptr;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    bool shown_ = false;
    bool coversScreen_ = false;
    bool checkPosted_ = false;
    // Timer1's tick re-asserts the lock: what its own calls cause is no news.
    bool enforcing_ = false;
    bool destroying_ = false;
    bool finished_ = false;
    int exitStatus_ = 0;
    TimerArming timer_;
    bool timerFailed_ = false;
    CharJoiner typed_;
    int testKey_ = 0;
    bool testKeyPressed_ = false;
    std::function<void()> testAction_;
};

}  // namespace kestavo::win32
