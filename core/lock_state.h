#pragma once

#include <cstdint>

#include "core/clip_rect.h"
#include "core/saved_password.h"

namespace kestavo {

// The window's state record, created empty with the window.
struct LockState {
    explicit LockState(std::unique_ptr<PasswordSeal> seal) : savedPassword(std::move(seal)) {}

    SavedPassword savedPassword;  // written by each lock, never cleared
    bool isLocked = false;        // from the lock's step 8 until ReleaseLock
    ClipRect clipRect{};          // while locked the panel, after a release the whole screen
    float dragAnchorX = 0;        // title-strip drag anchor, twips, not rounded
    std::int32_t dragAnchorY = 0; // the same, rounded halves to even
    std::int16_t blinkCount = 0;  // Error ticks of the running blink, 0 to 10
};

}  // namespace kestavo
