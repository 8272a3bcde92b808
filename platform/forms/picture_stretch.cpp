#include "platform/forms/picture_stretch.h"

#include <algorithm>
#include <cstdint>

namespace kestavo::forms {

// In integers, so no rounding of a binary fraction can tip a pixel that
// lies exactly on a boundary to either side.
int stretchSource(int dest, int destSize, int sourceSize) {
    if (destSize <= 0 || sourceSize <= 0) return 0;
    std::int64_t index = (2 * static_cast<std::int64_t>(dest) + 1) * sourceSize / (2 * static_cast<std::int64_t>(destSize));
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, sourceSize - 1));
}

Picture stretchPicture(const Picture& picture, int width, int height) {
    bool whole = picture.pixels.size() >= static_cast<std::size_t>(picture.width) * picture.height;
    if (picture.empty() || !whole || width <= 0 || height <= 0) return {};
    Picture out{width, height, {}};
    out.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        int sourceY = stretchSource(y, height, picture.height);
        for (int x = 0; x < width; ++x) out.pixels.push_back(picture.at(stretchSource(x, width, picture.width), sourceY));
    }
    return out;
}

}  // namespace kestavo::forms
