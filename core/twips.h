#pragma once

#include <cmath>
#include <cstdint>

namespace kestavo {

// Every position and size of the window is in twips; screen pixels are
// always 15 twips, whatever the display's real resolution.
inline constexpr float TwipsPerPixel = 15.0f;

// Nearest integer, halves to even, as the forms runtime converts numbers.
inline std::int32_t roundHalfEven(double value) {
    double nearest = std::nearbyint(value);  // default rounding mode: to even
    return static_cast<std::int32_t>(nearest);
}

inline std::int32_t twipsToPixels(float twips) {
    return roundHalfEven(static_cast<double>(twips) / TwipsPerPixel);
}

// A right or bottom edge: the two twips values are summed first and the sum
// is divided once, so an edge never picks up two roundings.
inline std::int32_t edgeToPixels(float start, float length) {
    return twipsToPixels(start + length);
}

inline float pixelsToTwips(double pixels) {
    return static_cast<float>(pixels * TwipsPerPixel);
}

}  // namespace kestavo
