#include "platform/cairo/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <stdexcept>

namespace kestavo::cairo_backend {

// fonts.conf, embedded at build time.
extern const char kFontsConf[];

namespace {

FcConfig* loadConfig() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        throw std::runtime_error("fontconfig: cannot create a configuration");
    }
    const auto* text = reinterpret_cast<const FcChar8*>(kFontsConf);
    if (!FcConfigParseAndLoadFromMemory(config, text, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        throw std::runtime_error("fontconfig: cannot load the built-in font configuration");
    }
    return config;
}

PangoFontMap* buildFontMap() {
    FcConfig* config = loadConfig();
    // Made current before pango starts, so fontconfig's own start-up finds a
    // configuration and never reads FONTCONFIG_FILE or the user's files.
    FcConfigSetCurrent(config);
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);  // the current configuration and the map keep references
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    return map;
}

}  // namespace

PangoFontMap* fontMap() {
    static PangoFontMap* const map = buildFontMap();
    return map;
}

}  // namespace kestavo::cairo_backend
