/*
 * Steps through UTF-8 by skipping continuation bytes, those of the form 10xxxxxx, so offsets move
 * by whole characters without decoding them.
 */
#include "platform/forms/utf8.h"

namespace kestavo::forms {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t previousCharacter(std::string_view text, std::size_t at) {
    // At the start it stays put, so callers need no check of their own. In the bytes E4 B8 AD,
    // offset 3 steps back over AD and B8 to 0.
    if (at == 0) return 0;
    std::size_t i = at - 1;
    while (i > 0 && isContinuation(text[i])) --i;
    return i;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    std::size_t i = at + 1;
    while (i < text.size() && isContinuation(text[i])) ++i;
    return i;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += isContinuation(c) ? 0 : 1;
    return count;
}

void wipe(std::string& text) {
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.capacity(); ++i) bytes[i] = 0;
    text.clear();
}

}  // namespace kestavo::forms
