#include "app/win32/run_panel.h"

#include "app/win32/resource_ids.h"
#include "app/win32/single_instance.h"
#include "panel/form1.h"
#include "platform/password_seal_factory.h"
#include "platform/report/report.h"
#include "platform/win32/crash_guard.h"
#include "platform/win32/desktop_watch.h"
#include "platform/win32/event_log_attempt_log.h"
#include "platform/win32/gdi_painter.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_host.h"

#include <windows.h>

#include <exception>
#include <string>

namespace kestavo::win32 {
namespace {

forms::ScreenObject primaryScreen() {
    return {pixelsToTwips(::GetSystemMetrics(SM_CXSCREEN)), pixelsToTwips(::GetSystemMetrics(SM_CYSCREEN))};
}

// Said on the console when there is one, in the event log, and in a
// message box.
int failed(const std::string& why) {
    report::error(why);
    ::MessageBoxW(nullptr, toWide(why).c_str(), L"Kestavo", MB_ICONERROR | MB_OK);
    return 1;
}

}  // namespace

int runPanel(HINSTANCE instance, const std::function<void(Win32Host&)>& beforeStart) {
    SingleInstance desktopLock;
    if (!desktopLock.first()) return failed("Kestavo is already running.");

    DesktopWatch watch;
    Win32DesktopServices desktop(watch);
    installCrashGuard(desktop);

    SteadyClock clock;
    GdiFonts fonts;
    GdiTextMeasurer measurer(fonts);
    forms::Application app(clock, measurer, primaryScreen(), "Kestavo");
    try {
        Win32Host window(instance, app, fonts, kIconKeys, desktop, watch);
        app.setHost(window);
        EventLogAttemptLog attempts;
        Form1 form(app, desktop, makePasswordSeal(), attempts);
        if (beforeStart) beforeStart(window);
        app.start(form);
        return window.run();
    } catch (const std::exception& error) {
        desktop.releaseLeftovers();
        return failed(error.what());
    }
}

}  // namespace kestavo::win32
