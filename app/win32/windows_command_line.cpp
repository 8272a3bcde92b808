#include "app/win32/windows_command_line.h"

#include "panel/panel_help.h"
#include "platform/win32/wide_text.h"

namespace kestavo::win32 {

WindowsCommand parseWindowsCommandLine(std::span<const std::wstring_view> args) {
    using Action = WindowsCommand::Action;
    // Every argument is checked before any is acted on, as on Linux; then
    // --help or --version, whichever comes first, is the answer.
    WindowsCommand answer;
    for (std::wstring_view arg : args) {
        bool help = arg == L"-h" || arg == L"--help";
        bool version = arg == L"-V" || arg == L"--version";
        if (help || version) {
            if (answer.action == Action::RunPanel) answer = {help ? Action::Help : Action::Version, {}};
            continue;
        }
        std::string shown = toUtf8(arg);
        // The session locker of Linux: Windows locks its session itself.
        if (arg == L"--locked" || arg.starts_with(L"--locked=")) {
            return {Action::Refuse, "option '--locked' is not offered on Windows: Windows' own Win+L locks the "
                                    "session there"};
        }
        if (arg.size() >= 2 && arg[0] == L'-') return {Action::Refuse, "unrecognized option '" + shown + "'"};
        return {Action::Refuse, "unexpected argument '" + shown + "'"};
    }
    return answer;
}

std::string windowsHelpText() {
    return "Usage: kestavo.exe [OPTION]\n"
           "Shows the Kestavo lock panel. Type a password and press Enter to lock the\n"
           "screen; type the same password and press Enter again to unlock it. While\n"
           "locked, the panel's grey field covers every monitor and the keys that\n"
           "switch tasks reach no other program. One panel runs on a desktop at a time.\n"
           "\n"
           "Options:\n"
           "  -h, --help         show this help and exit\n"
           "  -V, --version      show the version and exit\n"
           "\n" +
           panelKeysHelp() +
           "\n"
           "Every lock, failed unlock attempt, unlock and emergency exit is written to\n"
           "the Application event log, source Kestavo, with nothing of the password.\n"
           "\n"
           "Exit status:\n"
           "  0  the panel was closed or left by the emergency exit; --help or\n"
           "     --version did their work\n"
           "  1  something failed at run time: a panel already runs on this desktop,\n"
           "     or the panel's window was lost and could not be made again\n"
           "  2  the command line is wrong\n";
}

}  // namespace kestavo::win32
