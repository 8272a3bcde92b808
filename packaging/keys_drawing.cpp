#include "packaging/keys_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestavo::packaging {
namespace {

// Everything is measured on the 32-pixel icon's grid. A key lies along its
// own x axis, the bow's centre at the origin, the bit's teeth towards +y.
constexpr double kGrid = 32;
constexpr double kBowRadius = 4.2;  // the middle of the ring
constexpr double kBowWidth = 2.8;
constexpr double kShaftFrom = 5.0;
constexpr double kShaftTo = 23.6;
constexpr double kShaftWidth = 2.6;
struct Box {
    double left, top, right, bottom;
};
constexpr Box kCollar{6.4, -2.0, 8.0, 2.0};
constexpr Box kTeeth[] = {{17.6, 0.5, 19.8, 4.4}, {21.2, 0.5, 23.6, 5.3}};
// Where the silver key's bow lies and where its bit points; the gold key
// is its mirror image about the icon's middle.
constexpr double kBowX = 7.3;
constexpr double kBowY = 8.6;
constexpr double kTipX = 26.6;
constexpr double kTipY = 26.0;

struct Metal {
    std::uint32_t outline;
    std::uint32_t light, middle, dark;  // across the key, top to bottom
};
constexpr Metal kSilver{0x2A2E38, 0xF4F6F9, 0xBFC4CC, 0x6A707A};
constexpr Metal kGold{0x5A2804, 0xFFE6A0, 0xE29A32, 0x8E4A0C};

void setColour(cairo_t* cr, std::uint32_t rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, std::uint32_t rgb) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                     (rgb & 0xFF) / 255.0);
}

void box(cairo_t* cr, const Box& b) { cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top); }

// The key's outline, part by part; `grow` widens every part on each side.
void keyParts(cairo_t* cr, double grow, bool fill) {
    auto finish = [&] {
        if (fill) {
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2 * grow);
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
        }
    };
    // The bow: a ring, its hole left open.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, kBowRadius + kBowWidth / 2, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, kBowRadius - kBowWidth / 2, 0, 2 * M_PI);
    finish();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    box(cr, {kShaftFrom, -kShaftWidth / 2, kShaftTo, kShaftWidth / 2});
    finish();
    box(cr, kCollar);
    finish();
    for (const Box& tooth : kTeeth) {
        box(cr, tooth);
        finish();
    }
}

// One key in its own frame: a dark rim, the metal lit from above, and a
// gleam on the bow and along the shaft.
void drawKey(cairo_t* cr, const Metal& metal, double rim) {
    setColour(cr, metal.outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    keyParts(cr, rim, false);

    const double reach = kBowRadius + kBowWidth / 2;
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, -reach, 0, reach);
    addStop(shine, 0, metal.light);
    addStop(shine, 0.45, metal.middle);
    addStop(shine, 1, metal.dark);
    cairo_set_source(cr, shine);
    keyParts(cr, 0, true);
    cairo_pattern_destroy(shine);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, 0xFFFFFF, 0.75);
    cairo_set_line_width(cr, 0.7);
    cairo_arc(cr, 0, 0, kBowRadius, 1.15 * M_PI, 1.6 * M_PI);
    cairo_stroke(cr);
    setColour(cr, 0xFFFFFF, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, kCollar.right + 1.0, -kShaftWidth / 4);
    cairo_line_to(cr, kShaftTo - 6.0, -kShaftWidth / 4);
    cairo_stroke(cr);
}

}  // namespace

void drawKeys(cairo_t* cr, int side) {
    cairo_save(cr);
    cairo_scale(cr, side / kGrid, side / kGrid);
    // A rim of half a grid pixel, and of half a device pixel at least, so
    // that the keys stand out at every size without a small one's rims
    // swallowing its metal.
    const double rim = std::max(0.55, 0.5 * kGrid / side);
    const double angle = std::atan2(kTipY - kBowY, kTipX - kBowX);
    for (bool gold : {false, true}) {
        cairo_save(cr);
        if (gold) {
            cairo_translate(cr, kGrid, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_translate(cr, kBowX, kBowY);
        cairo_rotate(cr, angle);
        drawKey(cr, gold ? kGold : kSilver, rim);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

}  // namespace kestavo::packaging
