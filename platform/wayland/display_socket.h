#pragma once

#include <string>

namespace kestavo::wayland {

// The socket libwayland connects to: $WAYLAND_DISPLAY ("wayland-0" when
// unset) under $XDG_RUNTIME_DIR, or $WAYLAND_DISPLAY itself when it is an
// absolute path; for messages that name what was tried.
std::string displaySocketPath();

// Sends libwayland's own messages through the program's voice, as errors.
void routeLibraryLog();

}  // namespace kestavo::wayland
