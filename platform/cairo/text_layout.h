#pragma once

#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/font.h"
#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// The em height in pixels for a face size in points, at 96 pixels per inch
// as the forms runtime sees the screen: 9 pt is 12 px, 14.25 pt is 19 px.
double pixelSize(const forms::Font& font);

// A context on the program's font map that renders glyphs without
// antialiasing, crisp like a bitmap face, and places them on whole pixels.
ContextPtr newTextContext();

// A one-line layout of `utf8` in `font`, its pixel size times `scale`.
LayoutPtr newLayout(PangoContext* context, std::string_view utf8, const forms::Font& font, double scale = 1.0);

// The layout's logical box in whole pixels.
forms::TextExtent layoutExtent(PangoLayout* layout);

struct LayoutFaces {
    std::vector<std::string> families;  // the face of each run, in order
    int missingGlyphs = 0;              // characters no face has, drawn as boxes
};
LayoutFaces layoutFaces(PangoLayout* layout);

}  // namespace kestavo::cairo_backend
