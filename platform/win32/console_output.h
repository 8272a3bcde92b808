#pragma once

#include <string_view>

namespace kestavo::win32 {

enum class Stream { Output, Error };

// Writes UTF-8 text where a command-line program's text goes: the standard
// output or error that the program was given (a pipe, a file, Wine's
// terminal), else the console of the program that started it. Returns
// false when there is neither, as for a program started from the desktop.
bool writeToConsole(Stream stream, std::string_view utf8);

}  // namespace kestavo::win32
