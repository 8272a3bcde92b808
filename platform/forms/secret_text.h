#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestavo::forms {

// A text that may be a secret, edited in place so that a key costs the same
// however long it is. No byte of it is left behind in memory: a buffer it
// outgrows is wiped before it is freed, and the bytes an edit gives up are
// wiped at once.
class SecretText {
public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& str() const { return text_; }
    std::size_t size() const { return text_.size(); }

    void assign(std::string_view value);
    void insert(std::size_t at, std::string_view piece);
    // Removes the bytes from `from` up to `to`.
    void erase(std::size_t from, std::size_t to);

private:
    void reserveFor(std::size_t size);
    void wipeBeyondEnd(std::size_t oldSize);

    std::string text_;
};

}  // namespace kestavo::forms
