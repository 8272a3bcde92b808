#include <gtest/gtest.h>

#include <cstdlib>

#include "panel/form1.h"
#include "panel/skin/skin.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/forms/painted_area.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace kestavo::testing {
namespace {

using cairo_backend::ImageCanvas;
using forms::Color;
using forms::rgb;

constexpr Color kBody = rgb(124, 125, 126);
// 103 is 0x67, the same grey in which the form draws its scan lines.
constexpr Color kScanLine = rgb(103, 103, 103);

// The tolerance counts for each channel on its own and includes its limit: an expected 21 accepts
// 5 to 37.
bool near(Color actual, Color expected, int tolerance = 16) {
    return std::abs(forms::redOf(actual) - forms::redOf(expected)) <= tolerance &&
           std::abs(forms::greenOf(actual) - forms::greenOf(expected)) <= tolerance &&
           std::abs(forms::blueOf(actual) - forms::blueOf(expected)) <= tolerance;
}

// Strong red and green with little blue, whatever the exact shade, so softened edges of yellow
// shapes can count too.
bool yellowish(Color c) { return forms::redOf(c) >= 160 && forms::greenOf(c) >= 160 && forms::blueOf(c) < 110; }

// Scan lines are 45 twips apart, which is 3 pixels: rows 0, 3, 6 and so on to 150 carry one.
Color bodyAt(int row) { return row % 3 == 0 ? kScanLine : kBody; }

// Colour of a decoded picture's pixel, premultiplied ARGB to &H00BBGGRR.
Color pictureColor(const forms::Picture& picture, int x, int y) {
    // The casts keep the low byte after each shift and so drop the alpha: 0xFF1E2832 gives rgb(30,
    // 40, 50). As the channels are premultiplied, this is the colour seen on screen only where
    // alpha is 255.
    std::uint32_t p = picture.at(x, y);
    return rgb(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

// The panel on the headless backend, measured and painted as the Linux backends paint it.
struct LookPanel {
    LookPanel() : display(640 * 15.0f, 400 * 15.0f, &measurer), form(display.app(), desktop, makePasswordSeal(), attempts) {
        display.start(form);
    }
    std::unique_ptr<ImageCanvas> render() {
        forms::PixelRect window = form.screenPixelRect();
        auto canvas = std::make_unique<ImageCanvas>(window.width, window.height);
        display.app().paint(canvas->painter(), {0, 0, window.width, window.height});
        return canvas;
    }
    cairo_backend::FreeTypeTextMeasurer measurer;
    headless::HeadlessApp display;
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form;
};

TEST(PanelLook, ScanLinesOnEveryThirdRowOfTheBodyOnly) {
    LookPanel panel;
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    ASSERT_EQ(shot.width(), 285);
    ASSERT_EQ(shot.height(), 153);
    for (int x : {15, 60, 270}) {
        // The title strip begins at row 2, so only rows 0 and 1 show the body above it.
        for (int row : {0, 1}) EXPECT_EQ(shot.pixel(x, row), bodyAt(row)) << x << "," << row;
        // From below the title strip to above the bottom band, which starts at row 144.
        for (int row = 24; row < 144; ++row) {
            if (x == 60 && row >= 48 && row < 68) continue;  // the caption 密码：
            EXPECT_EQ(shot.pixel(x, row), bodyAt(row)) << x << "," << row;
        }
    }
    // The bottom left piece starts at column 1, which leaves column 0 to show the body beside the
    // band.
    for (int row = 144; row < 153; ++row) EXPECT_EQ(shot.pixel(0, row), bodyAt(row)) << "0," << row;
    // 2295 / 15 = 153, one past the last row, 152, which is no multiple of 3 and stays plain.
    EXPECT_EQ(shot.pixel(15, 152), kBody) << "the line at 2295 twips lies below the last row";
    EXPECT_NE(shot.pixel(15, 10), kScanLine) << "the title strip covers the lines";
}

TEST(PanelLook, LockedTheScreenAroundThePanelIsPlainGrey) {
    LookPanel panel;
    // Taken before locking, since afterwards the form's rectangle is the whole screen.
    forms::PixelRect before = panel.form.screenPixelRect();
    panel.display.type("pw");
    panel.display.pressKey(forms::vbKeyReturn);
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    ASSERT_EQ(shot.width(), 640);
    // Nine rows span three scan line periods, so a line running on outside the panel would show
    // here.
    for (int row = 0; row < 9; ++row) EXPECT_EQ(shot.pixel(5, row), kBody) << row;
    EXPECT_EQ(shot.pixel(639, 399), kBody);
    // The panel is where it was, scan lines and all.
    EXPECT_EQ(shot.pixel(before.x + 15, before.y + 30), kScanLine);
    // Offsets 30 and 31 are a line row and a plain row of the panel; one pixel left of its edge,
    // the line row must be plain grey.
    EXPECT_EQ(shot.pixel(before.x + 15, before.y + 31), kBody);
    EXPECT_EQ(shot.pixel(before.x - 1, before.y + 30), kBody);
}

// A backend shows the window outside its painted area as the back colour
// alone: nothing drawn there may differ, locked, with the tip up or not.
TEST(PanelLook, OutsideThePaintedAreaOnlyTheBackColorShows) {
    LookPanel panel;
    panel.display.type("pw");
    panel.display.pressKey(forms::vbKeyReturn);
    for (bool tip : {false, true}) {
        if (tip) {
            // Resting on the close button long enough for its tip.
            panel.display.moveTo(panel.form.Picture1.Left() + panel.form.Image10.Left() + 90,
                                 panel.form.Picture1.Top() + panel.form.Image10.Top() + 135);
            panel.display.advance(600);
            ASSERT_TRUE(panel.display.app().tooltip().visible());
        }
        forms::PixelRect painted = forms::paintedArea(panel.display.app());
        auto shot = panel.render();
        int outside = 0;
        for (int y = 0; y < shot->height(); ++y) {
            for (int x = 0; x < shot->width(); ++x) {
                if (painted.contains(x, y)) continue;
                ++outside;
                ASSERT_EQ(shot->pixel(x, y), panel.form.BackColor()) << x << "," << y << (tip ? " with the tip" : "");
            }
        }
        EXPECT_GT(outside, 0);
    }
}

TEST(PanelLook, NaturalSizePiecesStandAtTheirPlaces) {
    LookPanel panel;
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    struct Piece {
        const char* name;
        forms::PictureRef picture;
        int x, y;
        int fromColumn, toColumn;  // the part that nothing lies above
    };
    // The column limits count within the picture: "title right" stands at window column 184, so
    // 201 - 184 = 17 to 276 - 184 = 92 covers window columns 201 to 275.
    const Piece pieces[] = {{"title left", skin::titleLeft(), 0, 2, 0, 67},
                            {"title right", skin::titleRight(), 184, 2, 201 - 184, 276 - 184},
                            {"bottom left", skin::bottomLeft(), 1, 144, 0, 48},
                            {"bottom right", skin::bottomRight(), 242, 144, 0, 42}};
    for (const Piece& p : pieces) {
        for (int y = 0; y < p.picture->height; ++y) {
            for (int x = p.fromColumn; x < p.toColumn; ++x) {
                ASSERT_EQ(shot.pixel(p.x + x, p.y + y), pictureColor(*p.picture, x, y)) << p.name << " " << x << "," << y;
            }
        }
    }
}

TEST(PanelLook, StretchedPiecesShowTheirBands) {
    LookPanel panel;
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    struct Sample {
        const char* where;
        int x, y;
        Color expected;
    };
    // Column 180 runs down the title bar between the title text and the right piece, column 120
    // crosses the bottom band between its corners, and row 80 crosses both side edges.
    const Sample samples[] = {
        {"title bar top line", 180, 2, rgb(21, 29, 32)},
        {"title bar grey line", 180, 3, rgb(104, 102, 104)},
        {"title bar near black", 180, 14, rgb(15, 15, 15)},
        {"title bar lower grey", 180, 20, rgb(130, 135, 130)},
        {"title blue stripe", 180, 21, rgb(48, 132, 173)},
        {"title bottom line", 180, 23, rgb(22, 36, 42)},
        {"bottom band top", 120, 144, rgb(111, 129, 140)},
        {"bottom bright blue", 120, 146, rgb(50, 160, 212)},
        {"bottom near black", 120, 151, rgb(20, 25, 25)},
        {"left rim", 0, 80, rgb(122, 122, 122)},
        {"left rim bright", 1, 80, rgb(198, 198, 198)},
        {"left separator", 4, 80, rgb(18, 0, 24)},
        {"left blue", 6, 80, rgb(44, 107, 140)},
        {"left dark blue", 8, 80, rgb(20, 30, 34)},
        {"right dark blue", 277, 80, rgb(20, 30, 34)},
        {"right separator", 281, 80, rgb(18, 0, 24)},
        {"right rim", 284, 80, rgb(198, 198, 198)},
    };
    for (const Sample& s : samples) {
        EXPECT_TRUE(near(shot.pixel(s.x, s.y), s.expected))
            << s.where << ": " << std::hex << shot.pixel(s.x, s.y) << " want " << s.expected;
    }
}

TEST(PanelLook, TitleInYellowOnTheStripAt1665By105) {
    LookPanel panel;
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    int inside = 0;
    for (int y = 2; y < 24; ++y) {
        for (int x = 0; x < 285; ++x) {
            if (!yellowish(shot.pixel(x, y))) continue;
            // 1665 / 15 = 111 and 105 / 15 = 7 give the label's corner; its box is 48 x 13 pixels.
            bool inLabel = x >= 111 && x < 111 + 48 && y >= 7 && y < 7 + 13;
            EXPECT_TRUE(inLabel) << "yellow outside the title at " << x << "," << y;
            inside += inLabel ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 40) << "the letters of Kestavo";
}

TEST(PanelLook, PasswordShowsOnlyStars) {
    LookPanel masked;
    masked.display.type("abc");
    // The second panel shows real typed stars, so equal pixels prove the masking without the test
    // having to know the shape of a star.
    LookPanel plain;
    plain.form.Text1.PasswordChar("");
    plain.display.type("***");
    auto aCanvas = masked.render();
    ImageCanvas& a = *aCanvas;
    auto bCanvas = plain.render();
    ImageCanvas& b = *bCanvas;
    int inked = 0;
    for (int y = 44; y < 69; ++y) {
        for (int x = 76; x < 245; ++x) {
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
            // Two empty boxes would match as well; counting blue pixels proves that something was
            // drawn.
            inked += a.pixel(x, y) == rgb(0, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 10) << "three blue stars and the caret";
}

// Text1's inner area, inside its sunken border: x 78 to 243, y 46 to 67.
constexpr forms::PixelRect kPasswordInside{78, 46, 165, 21};
constexpr Color kStarBlue = rgb(0, 0, 255);
constexpr Color kSelectedBack = rgb(10, 36, 106);

// right() and bottom() are one past the last pixel, so the loops leave them out.
int countIn(ImageCanvas& shot, const forms::PixelRect& r, Color colour) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) n += shot.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

// However long the password, the box shows the stars that fit, up to the
// caret at its right edge: as many as a text of just that many shows.
TEST(PanelLook, ALongPasswordShowsTheStarsThatFit) {
    LookPanel longOne;
    longOne.display.type(std::string(50'000, 'a'));
    // 169 is the box's outer width, columns 76 to 245, and 4 its two-pixel border on both sides; 8
    // more pixels are left free. Were a star 8 pixels wide, 157 / 8 would give 19 whole stars.
    const int room = 169 - 4 - 8;
    const int fitting = room / longOne.measurer.measure("*", longOne.form.Text1.Font()).width;
    // Also keeps the subtraction below from wrapping round to a huge length.
    ASSERT_GT(fitting, 5);
    LookPanel fits;
    fits.display.type(std::string(static_cast<std::size_t>(fitting), 'a'));
    LookPanel oneFewer;
    oneFewer.display.type(std::string(static_cast<std::size_t>(fitting) - 1, 'a'));
    auto a = longOne.render();
    auto b = fits.render();
    auto c = oneFewer.render();
    int differing = 0;
    for (int y = kPasswordInside.y; y < kPasswordInside.bottom(); ++y) {
        for (int x = kPasswordInside.x; x < kPasswordInside.right(); ++x) {
            ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << x << "," << y;
            // Shows that the comparison can tell one star more or less; otherwise the equality
            // above would prove little.
            differing += b->pixel(x, y) != c->pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0) << "a star fewer shows";
    EXPECT_GT(countIn(*a, {kPasswordInside.right() - 20, kPasswordInside.y, 20, kPasswordInside.height}, kStarBlue), 5)
        << "the stars reach the right edge";
}

// The selection shows as an edit control shows it: white stars on dark
// blue, and only while the box has the focus.
TEST(PanelLook, TheSelectionIsHighlighted) {
    LookPanel panel;
    panel.display.type("abcdef");
    auto plain = panel.render();
    // The caret stands after the sixth star, so three steps left with Shift select the last three
    // and leave the caret at the selection's start.
    for (int i = 0; i < 3; ++i) panel.display.pressKey(forms::vbKeyLeft, forms::vbShiftMask);
    auto selected = panel.render();
    const int star = panel.measurer.measure("*", panel.form.Text1.Font()).width;
    // With a star 8 pixels wide this is 78 + 2 + 24 = 104, and the selection covers columns 104 to
    // 127.
    const int firstSelected = kPasswordInside.x + 2 + 3 * star;  // the text starts 2 pixels inside
    int highlighted = 0;
    int white = 0;
    for (int y = kPasswordInside.y; y < kPasswordInside.bottom(); ++y) {
        for (int x = kPasswordInside.x; x < kPasswordInside.right(); ++x) {
            Color now = selected->pixel(x, y);
            bool inSelection = x >= firstSelected && x < firstSelected + 3 * star;
            if (now == kSelectedBack) {
                ++highlighted;
                EXPECT_TRUE(inSelection) << "highlight outside the last three stars at " << x << "," << y;
            }
            // The caret stands at the selection's start, white on the highlight.
            if (now == rgb(255, 255, 255) && x != firstSelected) {
                ++white;
                EXPECT_TRUE(inSelection) << x << "," << y;
                EXPECT_EQ(plain->pixel(x, y), kStarBlue) << "a white star where a blue one was, at " << x << "," << y;
            }
            // The column just before the selection is left out of this comparison.
            if (x < firstSelected - 1) {
                EXPECT_EQ(now, plain->pixel(x, y)) << "the unselected stars stay, at " << x << "," << y;
            }
        }
    }
    // More than ten full rows of the three cells must keep the dark blue, after the stars and the
    // caret have taken their pixels.
    EXPECT_GT(highlighted, 3 * star * 10) << "the three cells are filled";
    EXPECT_GT(white, 10) << "three white stars";
    EXPECT_EQ(selected->pixel(firstSelected, kPasswordInside.y + kPasswordInside.height / 2), rgb(255, 255, 255))
        << "the caret on the highlight";

    panel.display.pressKey(forms::vbKeyTab);  // the focus goes to the button
    auto unfocused = panel.render();
    EXPECT_EQ(countIn(*unfocused, kPasswordInside, kSelectedBack), 0) << "no highlight without the focus";
}

TEST(PanelLook, HoverFaceLightsOnlyTheCross) {
    LookPanel panel;
    auto beforeCanvas = panel.render();
    ImageCanvas& before = *beforeCanvas;
    // 4100, 150 twips is pixel 273, 10, inside the knob checked below.
    panel.display.moveTo(4100, 150);
    // Stops here if the hover did not change the picture, since the pixel comparison would then
    // have nothing to find.
    ASSERT_EQ(panel.form.Image10.Picture(), panel.form.Itemp.Picture());
    auto afterCanvas = panel.render();
    ImageCanvas& after = *afterCanvas;
    int changed = 0;
    for (int y = 0; y < 153; ++y) {
        for (int x = 0; x < 285; ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            ++changed;
            EXPECT_TRUE(x >= 267 && x < 280 && y >= 3 && y < 21) << "outside the knob: " << x << "," << y;
            EXPECT_TRUE(yellowish(after.pixel(x, y))) << std::hex << after.pixel(x, y) << " at " << std::dec << x
                                                      << "," << y;
        }
    }
    // The lower limit proves that a face was lit at all, the upper that it was not repainted as a
    // whole.
    EXPECT_GE(changed, 5);
    EXPECT_LE(changed, 40) << "only the cross changes";
}

TEST(PanelLook, KeysIconTransparentPixelsShowTheBody) {
    LookPanel panel;
    auto shotCanvas = panel.render();
    ImageCanvas& shot = *shotCanvas;
    const forms::Picture& icon = *skin::keysIcon();
    int transparent = 0;
    int opaque = 0;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            // Alpha 0 must let the body through, scan lines included, and 255 must show the icon's
            // own colour. Values between are blends and are not compared.
            std::uint32_t alpha = icon.at(x, y) >> 24;
            if (alpha == 0) {
                ++transparent;
                ASSERT_EQ(shot.pixel(213 + x, 84 + y), bodyAt(84 + y)) << x << "," << y;
            } else if (alpha == 255) {
                ++opaque;
                ASSERT_EQ(shot.pixel(213 + x, 84 + y), pictureColor(icon, x, y)) << x << "," << y;
            }
        }
    }
    // Both kinds of pixel must occur in number, or the loop could pass having compared next to
    // nothing.
    EXPECT_GT(transparent, 200);
    EXPECT_GT(opaque, 100);
}

}  // namespace
}  // namespace kestavo::testing
