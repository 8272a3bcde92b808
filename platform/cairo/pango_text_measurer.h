#pragma once

#include <string_view>

#include "platform/cairo/text_layout.h"
#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

// Measures captions as CairoPainter lays them out, without a surface to
// draw on: for logic that sizes labels before anything is painted.
class PangoTextMeasurer final : public forms::TextMeasurer {
public:
    PangoTextMeasurer();

    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;

    // What pango picks to draw `utf8` in `font`: for checking the font
    // mapping, and for logs when a caption shows boxes.
    LayoutFaces faces(std::string_view utf8, const forms::Font& font);

private:
    ContextPtr context_;
};

}  // namespace kestavo::cairo_backend
