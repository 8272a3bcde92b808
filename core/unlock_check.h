#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestavo {

// What a check of the login password answered: whether the text opens the
// lock, and what the system said on the way (an account locked for ten
// minutes, say), for the user to read.
struct UnlockAnswer {
    bool accepted = false;
    std::vector<std::string> messages;
};

// A check of the typed text against the login password, begun now and
// answered later on the user-interface thread, so that a slow check never
// holds up the lock. One runs at a time.
class UnlockCheck {
public:
    virtual ~UnlockCheck() = default;
    // Takes the attempt and wipes it in place once it has passed it on, so
    // that no copy of the text stays behind.
    virtual void begin(std::string& attempt, std::function<void(const UnlockAnswer&)> answered) = 0;
    virtual bool busy() const = 0;
};

}  // namespace kestavo
