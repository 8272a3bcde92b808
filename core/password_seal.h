#pragma once

#include <string_view>

namespace kestavo {

// Keeps a password as a keyed hash, never as text: each seal draws a fresh
// random key, and a comparison hashes the attempt with that key and
// compares the two hashes in constant time. Each platform supplies one.
class PasswordSeal {
public:
    virtual ~PasswordSeal() = default;
    virtual void seal(std::string_view password) = 0;
    virtual bool matches(std::string_view attempt) const = 0;
};

}  // namespace kestavo
