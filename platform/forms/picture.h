#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kestavo::forms {

// A decoded picture: rows top to bottom, each pixel 0xAARRGGBB with the
// colour premultiplied by alpha (the layout cairo's ARGB32 surfaces use).
// An empty picture has no pixels and draws nothing.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return width == 0 || height == 0; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Images share picture objects: assigning one image's Picture to another
// hands over the very same object, which identity comparisons can see.
using PictureRef = std::shared_ptr<const Picture>;

// The runtime's empty picture, "loaded from an empty name": a new object at
// every call, as each load makes one.
inline PictureRef LoadPicture() { return std::make_shared<const Picture>(); }

}  // namespace kestavo::forms
