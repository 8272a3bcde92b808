#include "tests/pango_reference.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestavo::testing {

struct PangoReference::Context {
    PangoFontMap* map = nullptr;
    PangoContext* pango = nullptr;
};

namespace {

std::string folderOf(const char* file) { return std::filesystem::path(file).parent_path().string(); }

// A configuration that knows the two faces' folders and nothing else.
FcConfig* faceConfig() {
    const std::string document = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + folderOf(KESTAVO_SONG_FACE) +
                                 "</dir>\n  <dir>" + folderOf(KESTAVO_KAI_FACE) + "</dir>\n</fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(document.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        throw std::runtime_error("fontconfig: cannot load the faces' folders");
    }
    return config;
}

const char* faceName(const forms::Font& font) {
    return font.family == "楷体_GB2312" || font.family == "KaiTi_GB2312" ? "AR PL KaitiM GB" : "AR PL SungtiL GB";
}

PangoLayout* newLayout(PangoContext* context, std::string_view utf8, const forms::Font& font, double scale) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, faceName(font));
    pango_font_description_set_absolute_size(
        description, std::round(static_cast<double>(font.sizePoints) * 4.0 / 3.0 * scale * PANGO_SCALE));
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_language_new(pango_language_from_string("zh-cn")));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

}  // namespace

PangoReference::PangoReference() : context_(new Context) {
    FcConfig* config = faceConfig();
    FcConfigSetCurrent(config);
    context_->map = pango_cairo_font_map_new();
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(context_->map), config);
    FcConfigDestroy(config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(context_->map), 96.0);
    context_->pango = pango_font_map_create_context(context_->map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context_->pango, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_->pango, TRUE);
}

PangoReference::~PangoReference() {
    g_object_unref(context_->pango);
    g_object_unref(context_->map);
    delete context_;
}

PangoReference::Image PangoReference::draw(std::string_view utf8, const forms::Font& font, double scale,
                                           forms::Color color, forms::Color background, int width, int height,
                                           int x, int y) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    auto source = [&](forms::Color c) {
        cairo_set_source_rgb(cr, forms::redOf(c) / 255.0, forms::greenOf(c) / 255.0, forms::blueOf(c) / 255.0);
    };
    source(background);
    cairo_paint(cr);
    pango_cairo_update_context(cr, context_->pango);
    PangoLayout* layout = newLayout(context_->pango, utf8, font, scale);
    source(color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Image image{width, height, {}};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(row) * stride + column * 4, sizeof pixel);
            image.pixels.push_back(pixel & 0x00FFFFFF);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

forms::TextExtent PangoReference::measure(std::string_view utf8, const forms::Font& font, double scale) {
    PangoLayout* layout = newLayout(context_->pango, utf8, font, scale);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {logical.width, logical.height};
}

}  // namespace kestavo::testing
