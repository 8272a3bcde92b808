#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestavo::win32 {

// What kestavo.exe's command line asks for: -h or --help, -V or --version,
// or nothing at all; anything else is refused, with a message that names it.
struct WindowsCommand {
    enum class Action { RunPanel, Help, Version, Refuse };
    Action action = Action::RunPanel;
    std::string refusal;
};
WindowsCommand parseWindowsCommandLine(std::span<const std::wstring_view> args);

std::string windowsHelpText();

}  // namespace kestavo::win32
