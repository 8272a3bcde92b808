#include "platform/forms/secret_text.h"

#include <algorithm>

#include "platform/forms/utf8.h"

namespace kestavo::forms {

SecretText::~SecretText() { wipe(text_); }

void SecretText::assign(std::string_view value) {
    std::size_t oldSize = text_.size();
    reserveFor(value.size());
    text_.assign(value);
    wipeBeyondEnd(oldSize);
}

void SecretText::insert(std::size_t at, std::string_view piece) {
    reserveFor(text_.size() + piece.size());
    text_.insert(at, piece);
}

void SecretText::erase(std::size_t from, std::size_t to) {
    std::size_t oldSize = text_.size();
    text_.erase(from, to - from);
    wipeBeyondEnd(oldSize);
}

// Grows by doubling, so typing costs the same at any length; the text moves
// to the new buffer and the old one is wiped before it goes.
void SecretText::reserveFor(std::size_t size) {
    if (size <= text_.capacity()) return;
    std::string bigger;
    bigger.reserve(std::max(size, 2 * text_.capacity()));
    bigger.append(text_);
    wipe(text_);
    text_.swap(bigger);
}

// An edit in place moves the text's tail down and leaves the old tail's
// bytes beyond the new end, inside the buffer.
void SecretText::wipeBeyondEnd(std::size_t oldSize) {
    volatile char* bytes = text_.data();
    for (std::size_t i = text_.size(); i < oldSize; ++i) bytes[i] = 0;
}

}  // namespace kestavo::forms
