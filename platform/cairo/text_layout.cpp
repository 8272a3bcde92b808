/*
 * Turns a runtime font and a UTF-8 string into a pango layout and reads sizes and chosen faces
 * back from it. A context from newTextContext carries the rendering options, newLayout adds font,
 * language and text, and the two query functions only inspect the finished layout. Drawing and
 * measuring agree only if both use contexts set up this way.
 */
#include "platform/cairo/text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/cairo/font_setup.h"

namespace kestavo::cairo_backend {

namespace {

struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};

// Weight 0 is the runtime's "don't care", which draws regular.
PangoWeight pangoWeight(int weight) {
    // Zero and negative weights become 400; others are held to 100 to 1000, so 1200 becomes 1000.
    return static_cast<PangoWeight>(weight <= 0 ? PANGO_WEIGHT_NORMAL
                                                : std::clamp(weight, 100, 1000));
}

}  // namespace

// A point is 1/72 inch, so 96 pixels per inch gives the factor 4/3. The result stays unrounded, so
// that newLayout rounds once, after scaling.
double pixelSize(const forms::Font& font) {
    return static_cast<double>(font.sizePoints) * 4.0 / 3.0;
}

ContextPtr newTextContext() {
    ContextPtr context{pango_font_map_create_context(fontMap())};
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    // Hinting without antialiasing thickens the Chinese faces' strokes into
    // blots at 12 pixels; unhinted outlines keep them one pixel wide.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Hinted metrics round glyph advances to whole pixels, even though the outlines stay unhinted.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), TRUE);
    return context;
}

LayoutPtr newLayout(PangoContext* context, std::string_view utf8, const forms::Font& font, double scale) {
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> description{
        pango_font_description_new()};
    pango_font_description_set_family(description.get(), font.family.c_str());
    // An absolute size is in pango units, 1024 to a pixel, and bypasses the font map's resolution.
    // 9 pt at scale 1.5 is 12 * 1.5 * 1024 = 18432.
    pango_font_description_set_absolute_size(description.get(),
                                             std::round(pixelSize(font) * scale * PANGO_SCALE));
    pango_font_description_set_weight(description.get(), pangoWeight(font.weight));

    LayoutPtr layout{pango_layout_new(context)};
    pango_layout_set_font_description(layout.get(), description.get());
    if (font.charset == forms::GB2312_CHARSET) {
        // Picks the simplified forms where a face holds several.
        PangoAttrList* attributes = pango_attr_list_new();
        // The list takes ownership of the attribute, which covers the whole text by default. The
        // layout takes its own reference to the list, so the unref below drops only the local one.
        pango_attr_list_insert(attributes,
                               pango_attr_language_new(pango_language_from_string("zh-cn")));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    // The length is passed because a string_view need not end in a zero byte; an empty one may
    // hold a null pointer.
    pango_layout_set_text(layout.get(), utf8.empty() ? "" : utf8.data(),
                          static_cast<int>(utf8.size()));
    return layout;
}

forms::TextExtent layoutExtent(PangoLayout* layout) {
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return {logical.width, logical.height};
}

LayoutFaces layoutFaces(PangoLayout* layout) {
    LayoutFaces faces;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // A null run marks the end of a line. In a do-while loop, continue jumps to the condition,
        // so the iterator still advances.
        if (run == nullptr) {
            continue;
        }
        std::unique_ptr<PangoFontDescription, FontDescriptionFree> description{
            pango_font_describe(run->item->analysis.font)};
        const char* family = pango_font_description_get_family(description.get());
        faces.families.emplace_back(family != nullptr ? family : "");
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    faces.missingGlyphs = pango_layout_get_unknown_glyphs_count(layout);
    return faces;
}

}  // namespace kestavo::cairo_backend
