#include "app/win32/run_panel.h"

#include "app/win32/resource_ids.h"
#include "panel/form1.h"
#include "platform/password_seal_factory.h"
#include "platform/win32/crash_guard.h"
#include "platform/win32/event_log_attempt_log.h"
#include "platform/win32/gdi_painter.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_window.h"

#include <windows.h>

namespace kestavo::win32 {
namespace {

forms::ScreenObject primaryScreen() {
    return {pixelsToTwips(::GetSystemMetrics(SM_CXSCREEN)), pixelsToTwips(::GetSystemMetrics(SM_CYSCREEN))};
}

}  // namespace

int runPanel(HINSTANCE instance, const std::function<void(Win32Window&)>& beforeStart) {
    Win32DesktopServices desktop;
    installCrashGuard(desktop);

    SteadyClock clock;
    GdiFonts fonts;
    GdiTextMeasurer measurer(fonts);
    forms::Application app(clock, measurer, primaryScreen(), "Kestavo");
    Win32Window window(instance, app, fonts, kIconKeys);
    app.setHost(window);

    EventLogAttemptLog attempts;
    Form1 form(app, desktop, makePasswordSeal(), attempts);
    if (beforeStart) beforeStart(window);
    app.start(form);
    return window.run();
}

}  // namespace kestavo::win32
