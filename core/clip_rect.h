#pragma once

#include <cstdint>

namespace kestavo {

// A confinement rectangle in screen pixels, laid out as ClipCursor takes it.
struct ClipRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const ClipRect&) const = default;
};

}  // namespace kestavo
