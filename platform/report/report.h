#pragma once

#include <string>
#include <string_view>

namespace kestavo::report {

// How much a message matters. An error says what failed; a warning, what
// holds less than the user may think (the program goes on); a notice, what
// the program did on its own that the user may want to know.
enum class Level { error, warning, notice };

// The one voice of the program: every message goes to the standard error
// behind "kestavo: " and the level's word ("error: ", "warning: "; a notice
// has none), as GNU tools say theirs. Errors and warnings go to the system
// log too: syslog on Linux, the Application event log on Windows.
void say(Level level, std::string_view message);
inline void error(std::string_view message) { say(Level::error, message); }
inline void warning(std::string_view message) { say(Level::warning, message); }
inline void notice(std::string_view message) { say(Level::notice, message); }
// The same, the message made as printf makes it (at most 511 bytes).
[[gnu::format(printf, 1, 2)]] void errorf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void warningf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void noticef(const char* format, ...);

// A wrong command line, in the GNU form: the message, then where help is.
// On the standard error only: the system log keeps no typing mistake.
void usage(std::string_view message);

// A message's line as the standard error shows it, newline included.
std::string line(Level level, std::string_view message);

}  // namespace kestavo::report
