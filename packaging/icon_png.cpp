// Build-time tool: makes the PNGs that desktops show for the installed
// program, one per size of the icon theme, from the skin's keys icon.
//
//   kestavo_icon_png ICON.ico SIZE OUT.png
//
// SIZE is the side the icon theme's folder promises (32 for 32x32/apps).
// At the icon's own size it is the skin's very pixels, as the panel shows
// them; at every other size the same pair of keys is drawn for that size
// (packaging/keys_drawing.cpp), as pixel art blown up or shrunk looks
// blocky or loses its strokes.

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "packaging/keys_drawing.h"
#include "platform/forms/picture_codec.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read '" + path + "'");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writePng(cairo_surface_t* surface, const std::string& path) {
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write '" + path + "': " + cairo_status_to_string(status));
    }
}

// Decoded pictures are premultiplied 0xAARRGGBB rows, as cairo's ARGB32
// surfaces hold them, so the pixels go to the PNG writer as they are.
void writePng(const kestavo::forms::Picture& picture, const std::string& path) {
    std::vector<std::uint32_t> pixels = picture.pixels;
    writePng(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                 CAIRO_FORMAT_ARGB32, picture.width, picture.height,
                                                 picture.width * static_cast<int>(sizeof(std::uint32_t))),
             path);
}

void writeDrawnPng(int side, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    kestavo::packaging::drawKeys(cr, side);
    cairo_destroy(cr);
    writePng(surface, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: kestavo_icon_png ICON.ico SIZE OUT.png\n", stderr);
        return 2;
    }
    try {
        const std::vector<std::uint8_t> bytes = readFile(argv[1]);
        const int side = std::stoi(argv[2]);
        if (side < 1 || side > 1024) throw std::runtime_error(std::string("no icon size ") + argv[2]);
        const kestavo::forms::PictureRef icon = kestavo::forms::decodePicture(bytes);
        if (side == icon->width && side == icon->height) {
            writePng(*icon, argv[3]);
        } else {
            writeDrawnPng(side, argv[3]);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestavo_icon_png: %s\n", error.what());
        return 1;
    }
}
