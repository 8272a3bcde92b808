#include <memory>

#include "app/win32/resource_ids.h"
#include "panel/form1.h"
#include "platform/password_seal_factory.h"
#include "platform/win32/crash_guard.h"
#include "platform/win32/gdi_painter.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_window.h"

#include <windows.h>

namespace {

// The end-to-end tests crash a locked panel on purpose with F12; a normal
// run never has this variable.
bool testCrashRequested() { return ::GetEnvironmentVariableW(L"KESTAVO_TEST_CRASH", nullptr, 0) > 0; }

kestavo::forms::ScreenObject primaryScreen() {
    return {kestavo::win32::pixelsToTwips(::GetSystemMetrics(SM_CXSCREEN)),
            kestavo::win32::pixelsToTwips(::GetSystemMetrics(SM_CYSCREEN))};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace kestavo;
    win32::Win32DesktopServices desktop;
    win32::installCrashGuard(desktop);

    win32::SteadyClock clock;
    win32::GdiFonts fonts;
    win32::GdiTextMeasurer measurer(fonts);
    forms::Application app(clock, measurer, primaryScreen(), "Kestavo");
    win32::Win32Window window(instance, app, fonts, kIconKeys);
    app.setHost(window);

    Form1 form(app, desktop, makePasswordSeal());
    if (testCrashRequested()) window.onKeyOutsideHandlers(VK_F12, [] { win32::crashForTesting(); });
    app.start(form);
    return window.run();
}
