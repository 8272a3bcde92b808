#pragma once

#include <cstdint>
#include <string_view>

namespace kestavo::forms {

// A byte that types nothing: the C0 controls and DEL. No UTF-8 sequence
// of another character holds one.
bool isControlCharacter(char c);

// Whether a key's text is typed: it is not empty and begins with no
// control character (Backspace, Enter, Esc, Ctrl with a letter), and
// neither Ctrl nor Alt is held alone, which makes the key a shortcut.
// Ctrl and Alt together are AltGr where a layout types with it, as
// Windows reports it.
bool typesText(std::string_view utf8, std::int16_t shift);

}  // namespace kestavo::forms
