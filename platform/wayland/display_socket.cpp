/*
 * Builds the path of the display's socket from the environment, for use in messages, and gives
 * libwayland's log lines the program's prefix on stderr.
 */
#include "platform/wayland/display_socket.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kestavo::wayland {
namespace {

void libraryLog(const char* format, va_list args) {
    std::fputs("kestavo: libwayland: ", stderr);
    std::vfprintf(stderr, format, args);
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
