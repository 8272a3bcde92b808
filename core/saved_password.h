#pragma once

#include <memory>
#include <string_view>

#include "core/password_seal.h"

namespace kestavo {

// The password captured by the last lock. It starts with no value, which
// compares equal to an empty text only, as an empty variant does.
class SavedPassword {
public:
    explicit SavedPassword(std::unique_ptr<PasswordSeal> seal) : seal_(std::move(seal)) {}

    bool hasValue() const { return hasValue_; }
    void set(std::string_view text) {
        seal_->seal(text);
        hasValue_ = true;
    }
    bool equals(std::string_view text) const { return hasValue_ ? seal_->matches(text) : text.empty(); }

private:
    std::unique_ptr<PasswordSeal> seal_;
    bool hasValue_ = false;
};

}  // namespace kestavo
