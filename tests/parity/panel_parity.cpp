// Compares two renderings of the unlocked panel pixel by pixel, outside
// the text: the glyphs come from different font engines on each system,
// everything else (frame, skin pictures, body, scan lines, edges of the
// box and the button, the icon) must be identical. With --whole, two
// pictures of any state and size are compared in every pixel, text too,
// as the reference pictures are, and their transparency. There, a stroke's
// edge one pixel off is forgiven, as FreeType's releases and builds set a
// few edge pixels of a glyph differently, and may drop or add a lone dot:
// a pixel either of whose colours lies within one pixel in the other
// picture, up to one pixel in 4,000 (and 8 in any picture). A colour
// changed, or a control moved, changes more pixels than that, or pixels
// that are not such.
//
//   panel_parity [--whole] REFERENCE.png OTHER.png [DIFF.png]
//
// Prints how many pixels differ, the box that holds them all and the first
// few of them; DIFF.png shows the reference dimmed, the text areas blue
// and every differing pixel red. Exits 0 when none differs, 1 when some
// do, 2 on bad input.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "panel/form1.h"
#include "platform/cairo/text_layout.h"
#include "platform/forms/classic_look.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace {

using kestavo::forms::PixelRect;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows top to bottom
    std::vector<std::uint8_t> alpha;  // 255 where opaque (a picture without alpha)
};

bool load(const char* path, Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (!ok) {
        std::fprintf(stderr, "panel_parity: cannot read '%s': %s\n", path,
                     cairo_status_to_string(cairo_surface_status(surface)));
    } else {
        cairo_surface_flush(surface);
        image.width = cairo_image_surface_get_width(surface);
        image.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        bool withAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < image.width; ++x) {
                image.rgb.push_back(row[x] & 0x00FFFFFF);
                image.alpha.push_back(withAlpha ? static_cast<std::uint8_t>(row[x] >> 24) : 255);
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

// Where the panel draws text, in panel pixels, laid out as the Linux
// build lays it out: the labels' boxes, the inside of the password box
// (text and caret) and the button's face inside its frame (the caption).
std::vector<PixelRect> textAreas() {
    kestavo::cairo_backend::FreeTypeTextMeasurer measurer;
    kestavo::headless::HeadlessApp display(1920 * 15.0f, 1080 * 15.0f, &measurer);
    kestavo::headless::RecordingDesktopServices desktop;
    kestavo::headless::RecordingAttemptLog attempts;
    kestavo::Form1 form(display.app(), desktop, kestavo::makePasswordSeal(), attempts);
    display.start(form);
    return {form.Label1.windowPixelBox(), form.Label2.windowPixelBox(),
            kestavo::forms::inset(form.Text1.windowPixelBox(), 2),
            kestavo::forms::inset(form.Command1.windowPixelBox(), 3)};
}

// The colour of (x, y) in `from` lies within one pixel of (x, y) in `in`.
bool nearby(const Image& in, const Image& from, int x, int y) {
    std::size_t at = static_cast<std::size_t>(y) * from.width + x;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx;
            int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= in.width || ny >= in.height) continue;
            std::size_t i = static_cast<std::size_t>(ny) * in.width + nx;
            if (in.rgb[i] == from.rgb[at] && in.alpha[i] == from.alpha[at]) return true;
        }
    }
    return false;
}

bool inText(const std::vector<PixelRect>& areas, int x, int y) {
    for (const PixelRect& r : areas) {
        if (r.contains(x, y)) return true;
    }
    return false;
}

void saveDiff(const char* path, const Image& reference, const std::vector<PixelRect>& areas,
              const std::vector<bool>& differs) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, reference.width, reference.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < reference.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < reference.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * reference.width + x;
            std::uint32_t dim = (reference.rgb[i] >> 2) & 0x003F3F3F;
            row[x] = differs[i] ? 0x00FF0000 : inText(areas, x, y) ? 0x00000080 | dim : dim;
        }
    }
    cairo_surface_mark_dirty(surface);
    if (cairo_surface_write_to_png(surface, path) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "panel_parity: cannot write '%s'\n", path);
    }
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    bool whole = argc > 1 && std::string(argv[1]) == "--whole";
    char** paths = argv + (whole ? 2 : 1);
    int given = argc - (whole ? 2 : 1);
    if (given < 2 || given > 3) {
        std::fputs("usage: panel_parity [--whole] REFERENCE.png OTHER.png [DIFF.png]\n", stderr);
        return 2;
    }
    Image reference;
    Image other;
    if (!load(paths[0], reference) || !load(paths[1], other)) return 2;
    if (reference.width != other.width || reference.height != other.height) {
        std::fprintf(stderr, "panel_parity: sizes differ: %dx%d and %dx%d\n", reference.width, reference.height,
                     other.width, other.height);
        return 2;
    }
    std::vector<PixelRect> areas = whole ? std::vector<PixelRect>{} : textAreas();
    std::vector<bool> differs(reference.rgb.size(), false);
    int compared = 0;
    int different = 0;
    int edges = 0;  // of the different, a stroke's edge one pixel off
    int left = reference.width, top = reference.height, right = 0, bottom = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            if (inText(areas, x, y)) continue;
            ++compared;
            std::size_t i = static_cast<std::size_t>(y) * reference.width + x;
            if (reference.rgb[i] == other.rgb[i] && reference.alpha[i] == other.alpha[i]) continue;
            differs[i] = true;
            if (whole && (nearby(other, reference, x, y) || nearby(reference, other, x, y))) ++edges;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
            if (++different <= 10) {
                std::printf("  at %d,%d: #%06X alpha %u and #%06X alpha %u\n", x, y,
                            static_cast<unsigned>(reference.rgb[i]), reference.alpha[i],
                            static_cast<unsigned>(other.rgb[i]), other.alpha[i]);
            }
        }
    }
    if (different > 0) {
        std::printf("  all within %dx%d+%d+%d (WxH+X+Y)\n", right - left, bottom - top, left, top);
    }
    std::printf("%d of %d pixels %sdiffer\n", different, compared, whole ? "" : "outside the text ");
    if (given == 3) saveDiff(paths[2], reference, areas, differs);
    if (different == 0) return 0;
    if (!whole) return 1;
    int forgivable = std::max(8, compared / 4000);
    bool forgiven = edges == different && edges <= forgivable;
    std::printf("%d of them a stroke's edge one pixel off (at most %d forgiven): %s\n", edges, forgivable,
                forgiven ? "the same picture" : "a different picture");
    return forgiven ? 0 : 1;
}
