#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/forms/picture.h"

namespace kestavo::forms {

// Bytes that are not a picture this decoder can read.
class PictureFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pictures wider or taller than this are refused.
inline constexpr int kMaxPictureSide = 4096;

// Decodes a Windows bitmap (uncompressed, 1, 4, 8, 24 or 32 bits per pixel,
// either row order) or an icon (its 32 x 32 entry, else its first; paletted
// or 24-bit with an AND mask, or 32-bit with alpha). Bitmaps come out
// opaque; an icon's masked pixels come out as 0x00000000. Every size and
// offset in the bytes is checked, so any input either decodes or throws
// PictureFormatError.
PictureRef decodePicture(std::span<const std::uint8_t> bytes);

}  // namespace kestavo::forms
