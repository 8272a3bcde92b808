/*
 * Packs and unpacks colours with red in the lowest byte, leaving the top byte zero when packing
 * and ignoring it when unpacking.
 */
#pragma once

#include <cstdint>

namespace kestavo::forms {

// Colours are the forms runtime's 32-bit values, written &H00BBGGRR&.
using Color = std::uint32_t;

constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Blue ends up highest: rgb(10, 36, 106) gives 0x006A240A.
    return static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
           (static_cast<Color>(blue) << 16);
}
constexpr std::uint8_t redOf(Color c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t greenOf(Color c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t blueOf(Color c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

}  // namespace kestavo::forms
