#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestavo::forms {

// Byte offsets of the character boundaries around `at` in UTF-8 text.
std::size_t previousCharacter(std::string_view text, std::size_t at);
std::size_t nextCharacter(std::string_view text, std::size_t at);
std::size_t characterCount(std::string_view text);

// Overwrites a buffer that held a secret, in a way the optimiser keeps.
void wipe(std::string& text);

}  // namespace kestavo::forms
