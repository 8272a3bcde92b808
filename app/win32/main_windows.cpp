#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/run_panel.h"
#include "app/win32/windows_command_line.h"
#include "platform/report/report.h"
#include "platform/win32/console_output.h"
#include "platform/win32/wide_text.h"

namespace {

using kestavo::win32::Stream;
using kestavo::win32::toWide;
using kestavo::win32::writeToConsole;

// Where the program was started from a console, the answer goes there;
// started from the desktop, it shows in a message box.
void tell(const std::string& text) {
    if (!writeToConsole(Stream::Output, text)) {
        ::MessageBoxW(nullptr, toWide(text).c_str(), L"Kestavo", MB_ICONINFORMATION | MB_OK);
    }
}

// A wrong command line is refused with a message box, as a Windows program
// does, and on the console too when there is one.
void refuse(const std::string& why) {
    kestavo::report::usage(why);
    std::string shown = "Kestavo: " + why + ".\n\nkestavo --help lists the options.";
    ::MessageBoxW(nullptr, toWide(shown).c_str(), L"Kestavo", MB_ICONERROR | MB_OK);
}

}  // namespace

// Exit statuses: 0 done, 1 failed at run time, 2 a wrong command line.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using Action = kestavo::win32::WindowsCommand::Action;
    std::vector<std::wstring_view> args(__wargv + 1, __wargv + __argc);
    kestavo::win32::WindowsCommand command = kestavo::win32::parseWindowsCommandLine(args);
    switch (command.action) {
    case Action::Help:
        tell(kestavo::win32::windowsHelpText());
        return 0;
    case Action::Version:
        tell("kestavo " KESTAVO_VERSION "\n");
        return 0;
    case Action::Refuse:
        refuse(command.refusal);
        return 2;
    case Action::RunPanel:
        break;
    }
    return kestavo::win32::runPanel(instance);
}
