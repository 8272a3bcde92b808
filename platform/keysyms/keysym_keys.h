#pragma once

#include <cstdint>
#include <string>

namespace kestavo::keysyms {

// Keysyms as X defines them; xkbcommon uses the same numbers, so the X11
// and Wayland backends share this table.

// The runtime's virtual-key code for a keysym, or 0 for none.
std::int16_t virtualKey(std::uint32_t keysym);

// The text a keysym types: Latin-1 and Unicode keysyms, as UTF-8; empty
// for function keys and everything else.
std::string keysymText(std::uint32_t keysym);

}  // namespace kestavo::keysyms
