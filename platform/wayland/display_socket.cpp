#include "platform/wayland/display_socket.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/report/report.h"

namespace kestavo::wayland {
namespace {

// libwayland's messages are lines of errors, save those it begins with
// "warning: ".
void libraryLog(const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    std::string_view text(message);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    constexpr std::string_view kWarning = "warning: ";
    bool warning = text.substr(0, kWarning.size()) == kWarning;
    if (warning) text.remove_prefix(kWarning.size());
    report::say(warning ? report::Level::warning : report::Level::error, std::string("libwayland: ").append(text));
}

}  // namespace

std::string displaySocketPath() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string display = name != nullptr && *name != '\0' ? name : "wayland-0";
    // The fallback above keeps `display` from being empty, so front() is valid.
    if (display.front() == '/') return display;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With no runtime directory the result is text to read, not a path to open.
    if (runtime == nullptr || *runtime == '\0') return "$XDG_RUNTIME_DIR/" + display + " ($XDG_RUNTIME_DIR is not set)";
    return std::string(runtime) + "/" + display;
}

void routeLibraryLog() { wl_log_set_handler_client(libraryLog); }

}  // namespace kestavo::wayland
