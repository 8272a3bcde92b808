#pragma once

#include <pango/pango.h>

namespace kestavo::cairo_backend {

// The font map every layout of the program uses. It is built once per
// process from the fontconfig file compiled into the program, which maps the
// panel's Chinese face names to installed faces, and knows only the folders
// of the panel's two faces where they are installed; the user's fontconfig
// files and FONTCONFIG_FILE play no part. The map lives until the process
// ends.
// Throws std::runtime_error when the configuration cannot be loaded.
PangoFontMap* fontMap();

}  // namespace kestavo::cairo_backend
