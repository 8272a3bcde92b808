#include "app/command_line.h"

#include <charconv>
#include <string_view>

#include "core/twips.h"
#include "panel/form1.h"
#include "panel/panel_help.h"

namespace kestavo {
namespace {

// A screen holds at least the panel, in the pixels of its design.
constexpr int kPanelWidth = static_cast<int>(Form1::kPanelWidth / TwipsPerPixel);
constexpr int kPanelHeight = static_cast<int>(Form1::kPanelHeight / TwipsPerPixel);
static_assert(kPanelWidth * TwipsPerPixel == Form1::kPanelWidth && kPanelHeight * TwipsPerPixel == Form1::kPanelHeight,
              "the panel stands on whole pixels");
constexpr double kLeastScale = 1;
constexpr double kMostScale = 4;

// One option: its long name, an optional one-letter name, whether it
// takes a value (as "--name VALUE" or "--name=VALUE"), whether it only
// shapes a screenshot, what it sets, and whether it only shapes a
// session locker's lock (--locked without --screenshot).
struct Option {
    std::string_view name;
    char letter;
    bool takesValue;
    bool screenshotOnly;
    void (*apply)(CommandLine& command, std::string_view value);
    bool sessionLockOnly = false;
};

std::string screenRange() {
    return std::to_string(kPanelWidth) + "x" + std::to_string(kPanelHeight) + " to " +
           std::to_string(kMaxScreenPixels) + "x" + std::to_string(kMaxScreenPixels);
}

// A whole number from `text` with nothing after it, or -1.
int dimension(std::string_view text) {
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports an overflow as an error and stops at the first character that is no
    // digit, so "99999999999" and "640px" both give -1. It takes no leading plus or space, but
    // "-5" does come back as -5, which the caller's range check has to refuse.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return -1;
    return value;
}

// A screenshot is always a PNG, so its name says so.
bool endsWithPng(std::string_view path) {
    constexpr std::string_view kSuffix = ".png";
    // A bare ".png" has no name before the suffix and is refused. The check also keeps the
    // substr() below from starting before the text.
    if (path.size() <= kSuffix.size()) return false;
    std::string_view end = path.substr(path.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        // Only ASCII capitals are folded, without regard to the locale, so "shot.PNG" passes.
        char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != kSuffix[i]) return false;
    }
    return true;
}

// WxH in pixels, exactly, within the range a screenshot can render.
void parseScreen(CommandLine& command, std::string_view value) {
    std::size_t x = value.find('x');
    int width = x == std::string_view::npos ? -1 : dimension(value.substr(0, x));
    int height = x == std::string_view::npos ? -1 : dimension(value.substr(x + 1));
    // A missing x or an unreadable half arrives here as -1 and fails the lower bound, so one
    // message serves every case. 640x400 passes and 284x400 is one pixel too narrow. 640x400x2
    // splits at the first x, and "400x2" is then no whole number.
    if (width < kPanelWidth || height < kPanelHeight || width > kMaxScreenPixels || height > kMaxScreenPixels) {
        throw UsageError("invalid screen size '" + std::string(value) + "': give WIDTHxHEIGHT in pixels, from " +
                         screenRange());
    }
    command.screenshot.screenWidth = width;
    command.screenshot.screenHeight = height;
}

// The display's scale, as a compositor gives it: 2 on a doubled output,
// 1.5 on a fractional one.
void parseScale(CommandLine& command, std::string_view value) {
    double scale = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // from_chars ignores the locale, so the decimal sign is a point: "1,5" stops at the comma and
    // is refused.
    bool whole = error == std::errc() && end == value.data() + value.size() && !value.empty();
    // The range is tested in the negated form because from_chars can read "nan", which fails both
    // comparisons; testing for below or above would let it through.
    if (!whole || !(scale >= kLeastScale && scale <= kMostScale)) {
        throw UsageError("invalid scale '" + std::string(value) + "': give a number from 1 to 4, such as 2 or 1.5");
    }
    command.screenshot.scale = scale;
}

constexpr Option kOptions[] = {
    {"screenshot", 0, true, false,
     [](CommandLine& c, std::string_view value) {
         // With an empty path refused here, a path that is not empty later tells that --screenshot
         // was given.
         if (value.empty()) throw UsageError("option '--screenshot' needs a file name");
         if (!endsWithPng(value)) {
             throw UsageError("the screenshot '" + std::string(value) + "' would not be a PNG file: give a name "
                              "ending in .png");
         }
         c.screenshot.path = value;
     }},
    // With --screenshot the picture of a lock; without, a session lock.
    {"locked", 0, false, false,
     [](CommandLine& c, std::string_view) {
         c.screenshot.locked = true;
         c.sessionLock = true;
     }},
    {"fork", 'f', false, false, [](CommandLine& c, std::string_view) { c.fork = true; }, true},
    {"exit-chord", 0, false, false, [](CommandLine& c, std::string_view) { c.exitChord = true; }, true},
    {"wrong", 0, false, true, [](CommandLine& c, std::string_view) { c.screenshot.wrongPassword = true; }},
    {"hover", 0, false, true, [](CommandLine& c, std::string_view) { c.screenshot.hover = true; }},
    {"screen", 0, true, true, parseScreen},
    {"scale", 0, true, true, parseScale},
    {"backend", 0, true, false,
     [](CommandLine& c, std::string_view value) {
         if (value != "wayland" && value != "x11") {
             throw UsageError("invalid backend '" + std::string(value) + "': give wayland or x11");
         }
         c.backend = value;
     }},
    {"help", 'h', false, false, [](CommandLine& c, std::string_view) { c.action = CommandLine::Action::Help; }},
    {"version", 'V', false, false,
     [](CommandLine& c, std::string_view) { c.action = CommandLine::Action::Version; }},
};

// Finds the row for one argument, or null. "--screen=800x600" gives the row "screen" with 800x600
// as the inline value. Names must match in full, and a view of the argument is handed out, not a
// copy.
const Option* findOption(std::string_view arg, std::string_view& inlineValue, bool& hasInlineValue) {
    hasInlineValue = false;
    // A short option stands alone: "-hV" is longer than two characters, misses the "--" test below
    // as well, and ends as unrecognized.
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
        for (const Option& option : kOptions) {
            if (option.letter != 0 && option.letter == arg[1]) return &option;
        }
        return nullptr;
    }
    if (!arg.starts_with("--")) return nullptr;
    std::string_view name = arg.substr(2);
    // The split is at the first equals sign, so a file name may hold more of them:
    // "--screenshot=a=b.png" names a=b.png. The flag is separate from the value because
    // "--screen=" has an inline value that is empty.
    if (std::size_t equals = name.find('='); equals != std::string_view::npos) {
        inlineValue = name.substr(equals + 1);
        hasInlineValue = true;
        name = name.substr(0, equals);
    }
    for (const Option& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
    CommandLine command;
    std::string screenshotOnly;  // the first option that needs --screenshot
    std::string sessionLockOnly; // the first option that needs a session lock
    bool screenGiven = false;
    // --help or --version, whichever comes first, once every argument is checked.
    CommandLine::Action answer = CommandLine::Action::RunPanel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // "--" ends the options; the program takes no other arguments.
        if (arg == "--") {
            if (i + 1 < args.size()) throw UsageError("unexpected argument '" + std::string(args[i + 1]) + "'");
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') throw UsageError("unexpected argument '" + std::string(arg) + "'");
        std::string_view value;
        bool hasInlineValue = false;
        const Option* option = findOption(arg, value, hasInlineValue);
        if (option == nullptr) throw UsageError("unrecognized option '" + std::string(arg) + "'");
        std::string shown = "--" + std::string(option->name);
        if (option->takesValue && !hasInlineValue) {
            if (i + 1 >= args.size()) throw UsageError("option '" + shown + "' requires an argument");
            value = args[++i];
        } else if (!option->takesValue && hasInlineValue) {
            throw UsageError("option '" + shown + "' doesn't allow an argument");
        }
        option->apply(command, value);
        if (answer == CommandLine::Action::RunPanel) answer = command.action;
        if (option->screenshotOnly && screenshotOnly.empty()) screenshotOnly = shown;
        if (option->sessionLockOnly && sessionLockOnly.empty()) sessionLockOnly = shown;
        if (option->name == "screen") screenGiven = true;
    }
    if (answer != CommandLine::Action::RunPanel) {
        command.action = answer;
        return command;
    }
    if (!command.screenshot.path.empty()) {
        command.action = CommandLine::Action::Screenshot;
        command.sessionLock = false;
        if (!sessionLockOnly.empty()) {
            throw UsageError("option '" + sessionLockOnly + "' goes with --locked, not with --screenshot");
        }
    } else if (!screenshotOnly.empty()) {
        throw UsageError("option '" + screenshotOnly + "' goes with --screenshot");
    } else if (!sessionLockOnly.empty() && !command.sessionLock) {
        throw UsageError("option '" + sessionLockOnly + "' goes with --locked");
    }
    // Unlocked, the picture is the panel alone, whatever the screen.
    if (screenGiven && !command.screenshot.locked && !command.screenshot.wrongPassword) {
        throw UsageError("option '--screen' goes with --locked or --wrong: an unlocked screenshot shows the panel "
                         "alone");
    }
    return command;
}

std::string helpText() {
    ScreenshotOptions defaults;
    return "Usage: kestavo [OPTION]...\n"
           "Shows the Kestavo lock panel. Type a password and press Enter to lock the\n"
           "screen; type the same password and press Enter again to unlock it.\n"
           "\n"
           "The panel runs natively on Wayland when $WAYLAND_DISPLAY names a compositor\n"
           "that offers layer shell (sway, river, Hyprland, labwc, wayfire), else on the\n"
           "X display of $DISPLAY. Under a Wayland compositor without layer shell only\n"
           "Xwayland can serve, and the lock then holds against X programs only.\n"
           "The lock covers every monitor. On Wayland it is a session lock where the\n"
           "compositor offers ext-session-lock-v1 (sway 1.8 and later, labwc, river,\n"
           "Hyprland, niri): the compositor withholds all input from other programs\n"
           "and its own shortcuts, and the session stays locked if Kestavo dies.\n"
           "Elsewhere (sway 1.7) layer shell and an input inhibitor hold it; with\n"
           "neither, the panel warns that other programs may still get input.\n"
           "One Kestavo runs per display.\n"
           "\n"
           "Options:\n"
           "  --backend=NAME     run on 'wayland' or 'x11', whatever the environment says\n"
           "  --locked           start locked, as a session locker: the login password\n"
           "                     of the user, checked through PAM (service 'kestavo'),\n"
           "                     unlocks, and the program then ends with status 0; the\n"
           "                     emergency exit is off. For xss-lock and swayidle.\n"
           "  -f, --fork         with --locked: return 0 once the lock holds (both grabs\n"
           "                     and every cover on X11; the compositor's 'locked' and\n"
           "                     every output covered on Wayland), leaving it running;\n"
           "                     1 if it cannot lock. XSS_SLEEP_LOCK_FD, where set, is\n"
           "                     closed at that moment, with or without --fork\n"
           "      --exit-chord   with --locked: turn the emergency exit back on\n"
           "  --screenshot=FILE  render the panel into the PNG file FILE (a name ending\n"
           "                     in .png) without any display, and exit\n"
           "      --locked       with --screenshot: the panel locked, covering the screen\n"
           "      --wrong        with --screenshot: locked, just after a wrong password\n"
           "      --hover        with --screenshot: the pointer on the close button\n"
           "      --screen=WxH   with --locked or --wrong: the virtual screen's size in\n"
           "                     pixels, from " +
           screenRange() + " (default " + std::to_string(defaults.screenWidth) + "x" +
           std::to_string(defaults.screenHeight) +
           ")\n"
           "      --scale=N      with --screenshot: as on a display of that scale, from\n"
           "                     1 to 4, such as 2 or 1.5 (default 1)\n"
           "  -h, --help         show this help and exit\n"
           "  -V, --version      show the version and exit\n"
           "  --                 end the options\n"
           "\n" +
           panelKeysHelp() +
           "The emergency exit is on for the panel and off for a --locked lock, unless\n"
           "--exit-chord turns it on. A --locked lock keeps no password of its own: an\n"
           "unlock hands the typed text to PAM and clears the box; Enter waits while the\n"
           "check runs, and what PAM says shows in a box. Failed attempts are counted\n"
           "in a box at the unlock. For the screen saver and suspend:\n"
           "  xss-lock --transfer-sleep-lock -- kestavo --locked\n"
           "  swayidle -w timeout 300 'kestavo --locked -f' before-sleep 'kestavo --locked -f'\n"
           "A --locked started while Kestavo holds the lock ends at once with status 0;\n"
           "started beside an unlocked panel, it asks that panel to lock with the login\n"
           "password (its typed text is wiped) and ends with 0 once the lock holds.\n"
           "\n"
           "Every lock, failed unlock attempt, unlock and emergency exit is written to\n"
           "the system log, with nothing of the password: see 'journalctl -t kestavo'.\n"
           "\n"
           "Exit status:\n"
           "  0  the panel was closed or left by the emergency exit; a --locked lock\n"
           "     was opened, holds (with --fork), or another Kestavo holds the lock\n"
           "     already; --screenshot, --help or --version did their work\n"
           "  1  something failed at run time: no display, the display went away,\n"
           "     a screenshot could not be written, Kestavo already runs there, a\n"
           "     lock could not be had, no PAM service 'kestavo'\n"
           "  2  the command line is wrong\n";
}

}  // namespace kestavo
