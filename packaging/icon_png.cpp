// Build-time tool: turns the skin's keys icon into the PNGs that desktops
// show for the installed program, one per size of the icon theme.
//
//   kestavo_icon_png ICON.ico SIZE OUT.png
//
// SIZE is the side the icon theme's folder promises (32 for 32x32/apps).
// The icon is scaled nearest-neighbour, by the rule every painter of the
// panel stretches with, so its pixels stay as sharp as the skin's.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cairo/image_canvas.h"
#include "platform/forms/picture_codec.h"
#include "platform/forms/picture_stretch.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read '" + path + "'");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture on a transparent canvas of its size, written as the PNG.
void writePng(const kestavo::forms::Picture& picture, const std::string& path) {
    kestavo::cairo_backend::ImageCanvas canvas(picture.width, picture.height, kestavo::cairo_backend::CanvasFormat::Argb32);
    canvas.painter().drawPicture(picture, {0, 0, picture.width, picture.height});
    canvas.savePng(path);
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
        writePng(kestavo::forms::stretchPicture(*icon, side, side), argv[3]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestavo_icon_png: %s\n", error.what());
        return 1;
    }
}
