#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/forms/color.h"
#include "platform/forms/font.h"
#include "platform/forms/painter.h"

namespace kestavo::testing {

// Text as the panel drew it before FreeType alone did: laid out by pango
// and drawn by cairo, with the font options the panel used (no
// antialiasing, no hinting, metrics hinted, glyphs on whole pixels), from
// the panel's two faces and no other.
class PangoReference {
public:
    PangoReference();
    ~PangoReference();
    PangoReference(const PangoReference&) = delete;
    PangoReference& operator=(const PangoReference&) = delete;

    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
    };

    // `utf8` in `color` on `background`, its layout box's top-left at
    // device pixel (x, y), the font's pixel size times `scale`.
    Image draw(std::string_view utf8, const forms::Font& font, double scale, forms::Color color,
               forms::Color background, int width, int height, int x, int y);
    // The layout box in whole pixels at `scale`.
    forms::TextExtent measure(std::string_view utf8, const forms::Font& font, double scale);

private:
    struct Context;
    Context* context_;
};

}  // namespace kestavo::testing
