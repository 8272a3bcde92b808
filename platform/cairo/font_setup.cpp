#include "platform/cairo/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kestavo::cairo_backend {

// fonts.conf, embedded at build time.
extern const char kFontsConf[];

namespace {

// The two faces the panel draws with, where their Debian packages put them.
constexpr const char* kPanelFaces[] = {
    "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf",  // AR PL SungtiL GB
    "/usr/share/fonts/truetype/arphic-gkai00mp/gkai00mp.ttf",  // AR PL KaitiM GB
};
constexpr const char* kSystemFontFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

// Knowing only the folders of the panel's two faces, fontconfig maps two
// small caches and matches among two fonts instead of every font of the
// system. Where either face is missing, the system's folders, and the
// other faces fonts.conf names, stand in.
std::string fontFolders() {
    auto present = [](const char* face) {
        std::error_code error;
        return std::filesystem::is_regular_file(face, error);
    };
    std::string folders = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    if (std::all_of(std::begin(kPanelFaces), std::end(kPanelFaces), present)) {
        for (const char* face : kPanelFaces) {
            folders += "  <dir>" + std::filesystem::path(face).parent_path().string() + "</dir>\n";
        }
    } else {
        for (const char* folder : kSystemFontFolders) folders += std::string("  <dir>") + folder + "</dir>\n";
    }
    return folders + "</fontconfig>\n";
}

bool parse(FcConfig* config, const char* document) {
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(document), FcTrue);
}

FcConfig* loadConfig() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        throw std::runtime_error("fontconfig: cannot create a configuration");
    }
    if (!parse(config, kFontsConf) || !parse(config, fontFolders().c_str()) || !FcConfigBuildFonts(config)) {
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
