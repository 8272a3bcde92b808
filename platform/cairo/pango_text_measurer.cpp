/*
 * Measures text and lists its faces by building a temporary layout for each call on one context,
 * made at construction, so all results share its font settings.
 */
#include "platform/cairo/pango_text_measurer.h"

namespace kestavo::cairo_backend {

PangoTextMeasurer::PangoTextMeasurer() : context_(newTextContext()) {}

forms::TextExtent PangoTextMeasurer::measure(std::string_view utf8, const forms::Font& font) {
    LayoutPtr layout = newLayout(context_.get(), utf8, font);
    return layoutExtent(layout.get());
}

LayoutFaces PangoTextMeasurer::faces(std::string_view utf8, const forms::Font& font) {
    LayoutPtr layout = newLayout(context_.get(), utf8, font);
    return layoutFaces(layout.get());
}

}  // namespace kestavo::cairo_backend
