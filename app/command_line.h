#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "app/screenshot.h"

namespace kestavo {

// What the command line asks for.
struct CommandLine {
    enum class Action { RunPanel, Screenshot, Help, Version };
    Action action = Action::RunPanel;
    ScreenshotOptions screenshot;
    // "wayland" or "x11" to force a backend; empty to choose by the environment.
    std::string backend;
    // A session locker's lock (--locked without --screenshot): started
    // locked, opened by the login password.
    bool sessionLock = false;
    bool fork = false;       // return once the lock holds, leaving it running
    bool exitChord = false;  // the emergency chord, off in a session lock
};

// A command line that cannot be followed; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest virtual screen a screenshot renders: every real monitor
// fits, and the image stays a few hundred megabytes at most.
inline constexpr int kMaxScreenPixels = 8192;

// Parses the arguments after the program's name. Every argument is checked
// before any is acted on; then --help or --version, whichever comes first,
// is the answer, whatever else goes with it. Throws UsageError.
CommandLine parseCommandLine(std::span<const char* const> args);

// The text of --help.
std::string helpText();

}  // namespace kestavo
