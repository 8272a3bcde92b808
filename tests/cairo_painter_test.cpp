#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/cairo/font_setup.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/forms/picture_stretch.h"

namespace kestavo::cairo_backend {
namespace {

namespace fs = std::filesystem;
using forms::Color;
using forms::Font;
using forms::Picture;
using forms::PixelRect;
using Pixels = std::set<std::pair<int, int>>;

constexpr Color kBlack = 0x000000;
constexpr Color kRed = forms::rgb(255, 0, 0);
constexpr Color kGreen = forms::rgb(0, 255, 0);
constexpr Color kBlue = forms::rgb(0, 0, 255);
constexpr Color kWhite = forms::rgb(255, 255, 255);
constexpr Color kYellow = 0x0000FFFF;
constexpr Color kCyan = 0x00FFFF00;
// A Color keeps red in its lowest byte and blue in its third: this grey has red 0x7C, green 0x7D
// and blue 0x7E. The three differ so that a swapped channel shows up in the blending test.
constexpr Color kPanelGrey = 0x007E7D7C;
constexpr Color kScanLine = 0x00676767;

constexpr const char* kSung = "AR PL SungtiL GB";
constexpr const char* kKai = "AR PL KaitiM GB";

// A user whose fontconfig files swap Song and Kai. The search for a face
// missing from where its package puts it must not see them; fontconfig
// itself would, as the first test checks. The user's home is a folder of
// this test process's own, removed at its end.
class HostileFontconfig : public testing::Environment {
public:
    void SetUp() override {
        std::string name = (fs::path(testing::TempDir()) / "kestavo-cairo-painter.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        folder_ = name;
        const fs::path home = folder_ / "home";
        const fs::path config = home / ".config" / "fontconfig" / "fonts.conf";
        fs::create_directories(config.parent_path());
        std::ofstream(config) << R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <alias binding="strong"><family>宋体</family><prefer><family>AR PL KaitiM GB</family></prefer></alias>
  <alias binding="strong"><family>楷体_GB2312</family><prefer><family>AR PL SungtiL GB</family></prefer></alias>
</fontconfig>
)";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    // Where a test may write its files.
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};
HostileFontconfig* const kHostile =
    static_cast<HostileFontconfig*>(testing::AddGlobalTestEnvironment(new HostileFontconfig));

Font font(const char* family, float points) {
    Font f;
    f.family = family;
    f.sizePoints = points;
    return f;
}

// The comparison is exact, so a pixel blended even slightly with the background counts as lit.
Pixels pixelsNot(const ImageCanvas& canvas, Color background) {
    Pixels lit;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != background) {
                lit.emplace(x, y);
            }
        }
    }
    return lit;
}

// The right and bottom edges are exclusive: {2, 3, 4, 5} covers x 2 to 5 and y 3 to 7, which is 20
// pixels.
Pixels rectPixels(const PixelRect& r) {
    Pixels pixels;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            pixels.emplace(x, y);
        }
    }
    return pixels;
}

// Converts a Color to the ARGB word that pictures hold, which has red and blue the other way
// round: kRed, 0x000000FF, becomes 0xFFFF0000.
std::uint32_t opaque(Color c) {
    return 0xFF000000u | (std::uint32_t{forms::redOf(c)} << 16) |
           (std::uint32_t{forms::greenOf(c)} << 8) | forms::blueOf(c);
}

TEST(CairoPainterShapes, FillsAndClipsToWholePixels) {
    // A new canvas reads as black, which is what lets the tests use kBlack as the background
    // without filling first.
    ImageCanvas canvas(16, 16);
    CairoPainter& painter = canvas.painter();

    painter.fillRect({2, 3, 4, 5}, kRed);
    EXPECT_EQ(pixelsNot(canvas, kBlack), rectPixels({2, 3, 4, 5}));
    EXPECT_EQ(canvas.pixel(2, 3), kRed);

    // Wipes the red rectangle, so that the next comparison sees only what the clips let through.
    painter.fillRect({0, 0, 16, 16}, kBlack);
    painter.pushClip({0, 0, 6, 6});
    painter.pushClip({3, 3, 6, 6});
    painter.fillRect({0, 0, 16, 16}, kGreen);
    // {0, 0, 6, 6} and {3, 3, 6, 6} share x and y from 3 to 5, hence the 3 by 3 square.
    EXPECT_EQ(pixelsNot(canvas, kBlack), rectPixels({3, 3, 3, 3})) << "nested clips intersect";
    painter.popClip();
    // The earlier green square lies inside the outer clip, so the lit set is exactly that clip's 6
    // by 6 area.
    painter.fillRect({0, 0, 16, 16}, kGreen);
    EXPECT_EQ(pixelsNot(canvas, kBlack), rectPixels({0, 0, 6, 6}));
    painter.popClip();
    // This corner lies outside both clips and would stay black if either were still active.
    painter.fillRect({15, 15, 1, 1}, kGreen);
    EXPECT_EQ(canvas.pixel(15, 15), kGreen) << "the last pop lifts every clip";
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    Pixels expected;
};

// Both ends are included: rowRun(5, 3, 10) is the eight pixels from x 3 to x 10.
Pixels rowRun(int y, int fromX, int toX) { return rectPixels({fromX, y, toX - fromX + 1, 1}); }

TEST(CairoPainterShapes, LinesLightTheirPixelsUpToTheEndPoint) {
    // The start point is lit and the end point is not, whichever way the line runs: from x 10 to x
    // 2 the pixels 10 down to 3 light up. A line that ends where it starts therefore lights
    // nothing.
    const std::vector<LineCase> cases = {
        {"scan line across the panel", 0, 3, 285, 3, rowRun(3, 0, 284)},
        {"leftwards", 10, 5, 2, 5, rowRun(5, 3, 10)},
        {"downwards", 4, 1, 4, 6, rectPixels({4, 1, 1, 5})},
        {"upwards", 4, 6, 4, 1, rectPixels({4, 2, 1, 5})},
        {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"a single point", 3, 3, 3, 3, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh canvas. It is wider than the 285-pixel scan line, so a pixel
        // drawn too far would be seen.
        ImageCanvas canvas(290, 8);
        canvas.painter().line(c.x1, c.y1, c.x2, c.y2, kScanLine);
        EXPECT_EQ(pixelsNot(canvas, kBlack), c.expected);
        for (const auto& [x, y] : c.expected) {
            EXPECT_EQ(canvas.pixel(x, y), kScanLine);
        }
    }
}

TEST(CairoPainterShapes, SlantedLineHasOnePixelPerColumnNearTheIdealLine) {
    ImageCanvas canvas(12, 6);
    canvas.painter().line(0, 0, 9, 3, kWhite);
    const Pixels lit = pixelsNot(canvas, kBlack);
    // Nine pixels for x 0 to 8, as the end point at x 9 stays dark. Together with the nine
    // distinct columns counted below, this rules out gaps and doubled pixels.
    ASSERT_EQ(lit.size(), 9u);
    std::set<int> columns;
    for (const auto& [x, y] : lit) {
        columns.insert(x);
        // The ideal height is x / 3. At x 4 that is 1.33, so y 1 passes with a distance of 0.33
        // and y 2 would fail with 0.67.
        EXPECT_LE(std::abs(3.0 * x / 9.0 - y), 0.5) << "at x " << x;
    }
    EXPECT_EQ(columns.size(), 9u);
    EXPECT_TRUE(lit.count({0, 0}));
}

// Pixels are given row by row from the top, width times height of them, as premultiplied ARGB
// words.
Picture picture(int width, int height, std::vector<std::uint32_t> pixels) {
    return Picture{width, height, std::move(pixels)};
}

TEST(CairoPainterPictures, NaturalSizeCopiesEveryPixel) {
    ImageCanvas canvas(5, 5);
    // Four different colours make an exchange of rows or columns visible.
    canvas.painter().drawPicture(
        picture(2, 2, {opaque(kRed), opaque(kGreen), opaque(kBlue), opaque(kWhite)}), {1, 2, 2, 2});
    EXPECT_EQ(pixelsNot(canvas, kBlack), rectPixels({1, 2, 2, 2}));
    EXPECT_EQ(canvas.pixel(1, 2), kRed);
    EXPECT_EQ(canvas.pixel(2, 2), kGreen);
    EXPECT_EQ(canvas.pixel(1, 3), kBlue);
    EXPECT_EQ(canvas.pixel(2, 3), kWhite);
}

TEST(CairoPainterPictures, StretchedFillsTheBoxWithoutBlending) {
    ImageCanvas canvas(10, 10);
    CairoPainter& painter = canvas.painter();
    // A skin piece one pixel wide, stretched sideways and down.
    painter.drawPicture(picture(1, 2, {opaque(kRed), opaque(kBlue)}), {1, 1, 7, 4});
    EXPECT_EQ(pixelsNot(canvas, kBlack), rectPixels({1, 1, 7, 4}));
    for (int x = 1; x < 8; ++x) {
        EXPECT_EQ(canvas.pixel(x, 1), kRed);
        EXPECT_EQ(canvas.pixel(x, 2), kRed);
        EXPECT_EQ(canvas.pixel(x, 3), kBlue);
        EXPECT_EQ(canvas.pixel(x, 4), kBlue);
    }
    // Three columns into five: every pixel is one of the three colours.
    painter.drawPicture(picture(3, 1, {opaque(kRed), opaque(kGreen), opaque(kBlue)}), {0, 8, 5, 1});
    const std::vector<Color> row = {canvas.pixel(0, 8), canvas.pixel(1, 8), canvas.pixel(2, 8),
                                    canvas.pixel(3, 8), canvas.pixel(4, 8)};
    EXPECT_EQ(row.front(), kRed);
    EXPECT_EQ(row.back(), kBlue);
    for (Color c : row) {
        EXPECT_TRUE(c == kRed || c == kGreen || c == kBlue) << std::hex << c;
    }
}

// Squeezed on one axis and widened on the other, every pixel is the one
// the runtime's rule picks, as the other backends pick it.
TEST(CairoPainterPictures, StretchedPicturesFollowTheRuntimesRule) {
    std::vector<std::uint32_t> pixels;
    // Gives each of the 15 pixels its own colour, with red rising and blue falling in steps of
    // 0x11. Pixel 3 is 0xFF3300CC, for example, so a wrong source row or column cannot go
    // unnoticed.
    for (std::uint32_t i = 0; i < 15; ++i) pixels.push_back(0xFF000000 | (i * 0x110000) | (0xFF - i * 0x11));
    Picture source = picture(3, 5, pixels);
    ImageCanvas canvas(10, 10);
    canvas.painter().drawPicture(source, {2, 1, 7, 3});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The arguments are the target index, the target length and the source length: 3
            // columns widen to 7 while 5 rows shrink to 3. The expected colours come from the
            // shared function, so the test follows its rounding instead of repeating it.
            std::uint32_t p = source.at(forms::stretchSource(x, 7, 3), forms::stretchSource(y, 3, 5));
            Color expected = forms::rgb(static_cast<std::uint8_t>(p >> 16), 0, static_cast<std::uint8_t>(p));
            EXPECT_EQ(canvas.pixel(2 + x, 1 + y), expected) << "at " << x << "," << y;
        }
    }
}

TEST(CairoPainterPictures, AlphaShowsWhatLiesBeneath) {
    ImageCanvas canvas(4, 1);
    CairoPainter& painter = canvas.painter();
    painter.fillRect({0, 0, 4, 1}, kPanelGrey);
    // Transparent, half-transparent red (premultiplied), opaque blue.
    painter.drawPicture(picture(3, 1, {0x00000000, 0x80800000, opaque(kBlue)}), {0, 0, 3, 1});
    EXPECT_EQ(canvas.pixel(0, 0), kPanelGrey);
    const Color half = canvas.pixel(1, 0);
    // Premultiplied red is added as it is, and the grey beneath is weighted by the remaining
    // alpha: 128 + 124 * 127 / 255 gives 189. Green has only the grey's share, 125 * 127 / 255,
    // which is 62. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(forms::redOf(half), 0x80 + 0x7C * 0x7F / 0xFF, 1);
    EXPECT_NEAR(forms::greenOf(half), 0x7D * 0x7F / 0xFF, 1);
    EXPECT_EQ(canvas.pixel(2, 0), kBlue);
    // The picture is three pixels wide, so the fourth must keep the background.
    EXPECT_EQ(canvas.pixel(3, 0), kPanelGrey);

    painter.drawPicture(forms::Picture{}, {0, 0, 4, 1});
    EXPECT_EQ(canvas.pixel(3, 0), kPanelGrey) << "an empty picture draws nothing";
}

// Proves that the swapped configuration really takes effect when fontconfig is used directly.
// Without this check, the face test that follows could pass merely because the swap had never been
// loaded.
TEST(CairoPainterText, HostileUserConfigWouldSwapTheFaces) {
    FcConfig* userConfig = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("宋体"));
    // Both substitutions have to precede the match: the first applies the configuration's aliases,
    // the second fills in properties the pattern leaves open.
    FcConfigSubstitute(userConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(userConfig, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    // The string belongs to the matched pattern, so it is compared before that pattern is
    // destroyed.
    EXPECT_STREQ(reinterpret_cast<const char*>(family), kKai);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(userConfig);
}

TEST(CairoPainterText, PanelFaceNamesResolveToInstalledChineseFaces) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"宋体", kSung},        {"SimSun", kSung},
        {"仿宋_GB2312", kSung}, {"FangSong_GB2312", kSung},
        {"楷体_GB2312", kKai},  {"KaiTi_GB2312", kKai},
        {"Arial", kSung},
    };
    FreeTypeTextMeasurer measurer;
    for (const auto& [family, expected] : cases) {
        SCOPED_TRACE(family);
        const LayoutFaces faces =
            measurer.faces("Kestavo - 加锁状态 密码错误!!", font(family, 9.0f));
        ASSERT_FALSE(faces.families.empty());
        for (const std::string& picked : faces.families) {
            EXPECT_EQ(picked, expected);
        }
        EXPECT_EQ(faces.missingGlyphs, 0);
    }
}

TEST(CairoPainterText, MeasuresTheLayoutBox) {
    struct Case {
        const char* text;
        Font font;
        int minHeight, maxHeight;
    };
    const std::vector<Case> cases = {
        {"Kestavo", font("宋体", 9.0f), 12, 13},
        {"加锁", font("楷体_GB2312", 14.25f), 19, 22},
        {"密码：", font("宋体", 15.0f), 20, 23},
    };
    FreeTypeTextMeasurer measurer;
    ImageCanvas canvas(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const forms::TextExtent extent = measurer.measure(c.text, c.font);
        EXPECT_GE(extent.height, c.minHeight);
        EXPECT_LE(extent.height, c.maxHeight);
        const forms::TextExtent painted = canvas.painter().measure(c.text, c.font);
        EXPECT_EQ(painted.width, extent.width);
        EXPECT_EQ(painted.height, extent.height);
    }
    // Song's Latin letters are half an em wide: 6 pixels at 9 pt.
    EXPECT_EQ(measurer.measure("Kestavo", font("宋体", 9.0f)).width, 42);
    EXPECT_EQ(measurer.measure("", font("宋体", 9.0f)).width, 0);
}

TEST(CairoPainterText, DrawsCrispTextInItsColourInsideItsBox) {
    ImageCanvas canvas(60, 20);
    CairoPainter& painter = canvas.painter();
    painter.fillRect({0, 0, 60, 20}, kPanelGrey);
    const Font song = font("宋体", 9.0f);
    painter.drawText("Kestavo", song, kYellow, 3, 2);
    const forms::TextExtent extent = painter.measure("Kestavo", song);
    const Pixels inked = pixelsNot(canvas, kPanelGrey);
    // Guards against a blank canvas, on which the loop below would pass without looking at a
    // single pixel.
    EXPECT_GT(inked.size(), 40u);
    for (const auto& [x, y] : inked) {
        EXPECT_EQ(canvas.pixel(x, y), kYellow) << "no blended pixels at " << x << "," << y;
        // The drawing position (3, 2) is the top left corner of the layout box, not a point on the
        // baseline.
        EXPECT_TRUE(PixelRect({3, 2, extent.width, extent.height}).contains(x, y))
            << x << "," << y << " lies outside the layout box";
    }
}

// A character neither face has, and bytes that are no UTF-8, show as a
// box each: visible, in the text's colour, inside the text's box, beside
// the characters the faces do have.
TEST(CairoPainterText, WhatTheFacesLackShowsAsABox) {
    struct Case {
        const char* name;
        std::string text;
        int boxes;
    };
    const std::vector<Case> cases = {
        {"Arabic", "ب", 1},
        {"an emoji among letters", "a🙂b", 1},
        {"Hangul", "한국", 2},
        {"the euro sign", "5 €", 1},
        {"a stray byte", "\xff", 1},
        {"no lead byte before continuations", "\xff\x80\x80", 3},
        {"a character cut short", "a\xe5\x8a", 2},
        {"a surrogate", "\xed\xa0\x80", 3},
        {"an overlong slash", "\xc0\xaf", 2},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4},
    };
    const Font song = font("宋体", 9.0f);
    FreeTypeTextMeasurer measurer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measurer.faces(c.text, song).missingGlyphs, c.boxes);
        const forms::TextExtent extent = measurer.measure(c.text, song);
        EXPECT_GE(extent.width, 6 * c.boxes) << "each box is half an em wide at least";
        ImageCanvas canvas(extent.width + 6, 20);
        canvas.painter().fillRect({0, 0, canvas.width(), 20}, kPanelGrey);
        canvas.painter().drawText(c.text, song, kYellow, 3, 2);
        const Pixels inked = pixelsNot(canvas, kPanelGrey);
        EXPECT_GE(inked.size(), 20u * c.boxes);
        for (const auto& [x, y] : inked) {
            EXPECT_EQ(canvas.pixel(x, y), kYellow);
            EXPECT_TRUE(PixelRect({3, 2, extent.width, extent.height}).contains(x, y)) << x << "," << y;
        }
    }
}

// Between texts the painter keeps the glyphs it drew, not FreeType or the
// face files: a text with glyphs never drawn before opens them, and
// closes them again before it returns.
TEST(CairoPainterText, TheFaceFilesAreLetGoOnceATextIsDrawn) {
    auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        int found = 0;
        while (std::getline(maps, line)) {
            found += line.find(fs::path(KESTAVO_SONG_FACE).filename().string()) != std::string::npos ||
                     line.find(fs::path(KESTAVO_KAI_FACE).filename().string()) != std::string::npos;
        }
        return found;
    };
    ImageCanvas canvas(200, 40);
    canvas.painter().drawText("加锁状态 Kestavo", font("宋体", 9.0f), kYellow, 0, 0);
    canvas.painter().drawText("解锁", font("楷体_GB2312", 14.25f), kBlack, 0, 14);
    EXPECT_EQ(mapped(), 0);
    FreeTypeTextMeasurer measurer;
    EXPECT_GT(measurer.measure("密码错误!!", font("宋体", 9.0f)).width, 0);
    EXPECT_EQ(mapped(), 0);
}

// A face missing from where its package puts it is said, and the system's
// fonts are searched for it by the configuration compiled into the
// program, whatever the user's own fontconfig files say.
TEST(CairoPainterText, AMissingFaceIsSaidAndFoundAmongTheSystemsFonts) {
    const fs::path missing = kHostile->folder() / "no-such-folder" / "gbsn00lp.ttf";
    ::testing::internal::CaptureStderr();
    const PanelFaces faces = findPanelFaces(missing.string(), KESTAVO_KAI_FACE);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("kestavo: warning: the panel's Song face is missing (" + missing.string() + ")"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("drawing its texts in " + std::string(kSung) + " (" KESTAVO_SONG_FACE ")"), std::string::npos)
        << said;
    EXPECT_EQ(faces.song.path, KESTAVO_SONG_FACE) << "the user's files would have given the Kai face";
    EXPECT_EQ(faces.kai.path, KESTAVO_KAI_FACE);

    ::testing::internal::CaptureStderr();
    const PanelFaces both = findPanelFaces(missing.string(), (missing.parent_path() / "gkai00mp.ttf").string());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("the panel's Kai face is missing"), std::string::npos);
    EXPECT_EQ(both.song.path, KESTAVO_SONG_FACE);
    EXPECT_EQ(both.kai.path, KESTAVO_KAI_FACE);

    ::testing::internal::CaptureStderr();
    findPanelFaces(KESTAVO_SONG_FACE, KESTAVO_KAI_FACE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing to say where both faces are";
}

// The panel's texts at their sizes and colours, over its scan lines.
void drawSample(CairoPainter& painter) {
    painter.fillRect({0, 0, 285, 153}, kPanelGrey);
    // Lines fall on y 0, 3, 6 and so on up to 150. They are drawn before the texts and boxes,
    // which then cover them.
    for (int y = 0; y < 153; y += 3) {
        painter.line(0, y, 285, y, kScanLine);
    }
    painter.drawText("Kestavo - 加锁状态", font("宋体", 9.0f), kYellow, 78, 7);
    painter.drawText("密码错误!!", font("宋体", 9.0f), forms::rgb(255, 0, 0), 111, 26);
    painter.drawText("密码：", font("宋体", 15.0f), kCyan, 24, 48);
    painter.fillRect({76, 44, 169, 25}, 0x00FFFFC0);
    painter.drawText("******", font("仿宋_GB2312", 14.25f), kBlue, 79, 47);
    painter.fillRect({73, 80, 137, 41}, forms::rgb(212, 208, 200));
    painter.drawText("加锁", font("楷体_GB2312", 14.25f), kBlack, 122, 90);
}

TEST(ImageCanvasTest, PngRoundTripKeepsEveryPixel) {
    ImageCanvas canvas(285, 153);
    drawSample(canvas.painter());
    const std::string path = (kHostile->folder() / "sample.png").string();
    canvas.savePng(path);

    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(loaded), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(loaded), 285);
    ASSERT_EQ(cairo_image_surface_get_height(loaded), 153);
    const unsigned char* data = cairo_image_surface_get_data(loaded);
    const int stride = cairo_image_surface_get_stride(loaded);
    int differing = 0;
    for (int y = 0; y < 153; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < 285; ++x) {
            differing += (row[x] & 0xFFFFFF) != opaque(canvas.pixel(x, y)) - 0xFF000000u;
        }
    }
    cairo_surface_destroy(loaded);
    EXPECT_EQ(differing, 0);
}

TEST(ImageCanvasTest, ReportsFailuresClearly) {
    ImageCanvas canvas(2, 2);
    try {
        canvas.savePng("/nonexistent-dir/out.png");
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-dir/out.png"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(std::strerror(ENOENT)), std::string::npos) << error.what();
    }
    try {
        canvas.savePng(kHostile->folder().string());
        ADD_FAILURE() << "saving onto a folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(std::strerror(EISDIR)), std::string::npos) << error.what();
    }
    EXPECT_THROW(canvas.pixel(2, 0), std::out_of_range);
    EXPECT_THROW(canvas.pixel(0, -1), std::out_of_range);
}

}  // namespace
}  // namespace kestavo::cairo_backend
