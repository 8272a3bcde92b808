/*
 * Draws rectangles, lines, pictures and text on a cairo context: callers give unscaled pixel
 * positions, and scale_ turns them into device positions before cairo sees them. Lines become
 * filled rectangles, pictures are resized before drawing, and text goes through Pango with the
 * scale factor applied. Clips nest on cairo's own save stack, with clipDepth_ counting this
 * painter's share of it. Each drawing call sets its own source, so no colour carries over from an
 * earlier one.
 */
#include "platform/cairo/cairo_painter.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/forms/picture_stretch.h"

namespace kestavo::cairo_backend {

namespace {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A copy of the picture that cairo owns, so a target that draws later
// never reads pixels the caller has freed.
cairo_surface_t* pictureSurface(const forms::Picture& picture) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // or it may draw from stale data.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const auto rowBytes = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
    if (data != nullptr) {
        // Rows are copied one by one because cairo may pad them, making stride larger than
        // rowBytes.
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(data + static_cast<std::size_t>(y) * stride,
                        picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                        rowBytes);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void addRect(cairo_t* cr, const PixelScale& scale, const forms::PixelRect& rect) {
    forms::PixelRect device = scale.rect(rect);
    cairo_rectangle(cr, device.x, device.y, device.width, device.height);
}

void addPixel(cairo_t* cr, const PixelScale& scale, int x, int y) { addRect(cr, scale, {x, y, 1, 1}); }

// The pixels of a Bresenham line from (x1, y1) towards (x2, y2), leaving out
// the end point as the runtime's Line does.
void addLinePixels(cairo_t* cr, const PixelScale& scale, int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    // error weighs both axes, and twice is taken once per step so that x and y can both move on a
    // diagonal. From (0, 0) to (3, 1) error starts at 2 and the pixels are (0, 0), (1, 0) and (2,
    // 1).
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        addPixel(cr, scale, x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

}  // namespace

CairoPainter::CairoPainter(cairo_t* cr, PixelScale scale) : cr_(cr), scale_(scale), context_(newTextContext()) {}

CairoPainter::~CairoPainter() {
    while (clipDepth_ > 0) {
        popClip();
    }
}

void CairoPainter::pushClip(const forms::PixelRect& rect) {
    cairo_save(cr_);
    // An empty clip hides everything until its popClip, and still counts in clipDepth_ so that
    // pushes and pops match.
    if (rect.empty()) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
    } else {
        addRect(cr_, scale_, rect);
    }
    cairo_clip(cr_);
    ++clipDepth_;
}

void CairoPainter::popClip() {
    // A surplus call is ignored; restoring here would undo a save that this painter did not make.
    if (clipDepth_ == 0) {
        return;
    }
    cairo_restore(cr_);
    --clipDepth_;
}

void CairoPainter::setColor(forms::Color color) {
    cairo_set_source_rgb(cr_, forms::redOf(color) / 255.0, forms::greenOf(color) / 255.0,
                         forms::blueOf(color) / 255.0);
}

void CairoPainter::fillRect(const forms::PixelRect& rect, forms::Color color) {
    if (rect.empty()) {
        return;
    }
    setColor(color);
    addRect(cr_, scale_, rect);
    cairo_fill(cr_);
}

void CairoPainter::line(int x1, int y1, int x2, int y2, forms::Color color) {
    if (x1 == x2 && y1 == y2) {
        return;
    }
    setColor(color);
    if (y1 == y2) {
        // The start pixel is drawn and the end pixel left out in either direction: from 5 to 2 the
        // strip begins at 3 and is 3 wide, covering 5, 4 and 3.
        const int left = x1 < x2 ? x1 : x2 + 1;
        addRect(cr_, scale_, {left, y1, std::abs(x2 - x1), 1});
    } else if (x1 == x2) {
        const int top = y1 < y2 ? y1 : y2 + 1;
        addRect(cr_, scale_, {x1, top, 1, std::abs(y2 - y1)});
    } else {
        addLinePixels(cr_, scale_, x1, y1, x2, y2);
    }
    cairo_fill(cr_);
}

// A stretched picture, and any picture at a scale, is resized to its
// device size by the runtime's rule first, then drawn pixel for pixel.
void CairoPainter::drawPicture(const forms::Picture& picture, const forms::PixelRect& box) {
    // Too few pixels for the stated size also means no drawing, since pictureSurface copies width
    // times height of them.
    if (picture.empty() || box.empty() ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
        return;
    }
    const forms::PixelRect dest = scale_.rect(box);
    forms::Picture stretched;
    const forms::Picture* shown = &picture;
    if (dest.width != picture.width || dest.height != picture.height) {
        stretched = forms::stretchPicture(picture, dest.width, dest.height);
        shown = &stretched;
    }
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> source{pictureSurface(*shown)};
    cairo_set_source_surface(cr_, source.get(), dest.x, dest.y);
    cairo_rectangle(cr_, dest.x, dest.y, dest.width, dest.height);
    cairo_fill(cr_);
    // The source keeps the copy alive; let it go now, not at the next draw.
    cairo_set_source_rgb(cr_, 0, 0, 0);
}

PangoContext* CairoPainter::syncedContext() {
    // Brings the reused Pango context in line with the current transformation and target of cr_,
    // which may have changed since the last text.
    pango_cairo_update_context(cr_, context_.get());
    return context_.get();
}

void CairoPainter::drawText(std::string_view utf8, const forms::Font& font, forms::Color color,
                            int x, int y) {
    if (utf8.empty()) {
        return;
    }
    LayoutPtr layout = newLayout(syncedContext(), utf8, font, scale_.factor());
    setColor(color);
    cairo_move_to(cr_, scale_.edge(x), scale_.edge(y));
    pango_cairo_show_layout(cr_, layout.get());
    // Drops the current point left in the path, so that the next shape starts from an empty one.
    cairo_new_path(cr_);
}

forms::TextExtent CairoPainter::measure(std::string_view utf8, const forms::Font& font) {
    // Leaves out the factor that drawText passes, so scale_ does not enter the extent.
    LayoutPtr layout = newLayout(syncedContext(), utf8, font);
    return layoutExtent(layout.get());
}

}  // namespace kestavo::cairo_backend
