#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panel/form1.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/dialogs/message_box_view.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"
#include "tests/pango_reference.h"

namespace kestavo::testing {
namespace {

using cairo_backend::FreeTypeTextMeasurer;

constexpr forms::Color kInk = forms::rgb(0, 0, 128);
constexpr forms::Color kPaper = forms::rgb(255, 255, 225);

// Keeps every text a paint would draw, with its font, and draws nothing.
class TextRecorder final : public forms::Painter {
public:
    explicit TextRecorder(forms::TextMeasurer& measurer) : measurer_(measurer) {}

    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override {
        return measurer_.measure(utf8, font);
    }
    void pushClip(const forms::PixelRect&) override {}
    void popClip() override {}
    void fillRect(const forms::PixelRect&, forms::Color) override {}
    void line(int, int, int, int, forms::Color) override {}
    void drawPicture(const forms::Picture&, const forms::PixelRect&) override {}
    void drawText(std::string_view utf8, const forms::Font& font, forms::Color, int, int) override {
        texts.emplace_back(std::string(utf8), font);
    }

    std::vector<std::pair<std::string, forms::Font>> texts;

private:
    forms::TextMeasurer& measurer_;
};

// Every text that a paint of the panel draws, with its font, in every
// state: unlocked, with the close button's tip, locked, after a wrong
// password, and the about box.
std::vector<std::pair<std::string, forms::Font>> textsOfEveryState(forms::TextMeasurer& measurer) {
    headless::HeadlessApp display(640 * 15.0f, 400 * 15.0f, &measurer);
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form(display.app(), desktop, makePasswordSeal(), attempts);
    display.start(form);
    TextRecorder recorder(measurer);
    auto paint = [&] {
        forms::PixelRect window = form.screenPixelRect();
        display.app().paint(recorder, {0, 0, window.width, window.height});
    };

    paint();
    display.moveTo(4100, 150);  // resting on the close button shows its tip
    display.advance(forms::Tooltip::kInitialDelayMs);
    EXPECT_TRUE(display.app().tooltip().visible());
    display.app().tooltip().paint(recorder, 0, 0);  // in a window of its own
    display.type("密码");
    display.pressKey(forms::vbKeyReturn);
    paint();
    display.type("wrong");
    display.pressKey(forms::vbKeyReturn);
    paint();
    display.pressKey(forms::vbKeyF1);
    EXPECT_EQ(display.host().messageBoxes().size(), 1u);
    if (!display.host().messageBoxes().empty()) {
        dialogs::MessageBoxView box(measurer, display.host().messageBoxes().front());
        box.paint(recorder, {0, 0, box.width(), box.height()});
    }
    return recorder.texts;
}

// The panel is drawn with two faces; the font configuration knows no
// other, so a character outside them would show as a box.
TEST(PanelGlyphs, EveryTextOfEveryStateHasItsGlyphsInThePanelsTwoFaces) {
    FreeTypeTextMeasurer measurer;
    const auto texts = textsOfEveryState(measurer);
    std::set<std::string> drawn;
    for (const auto& [text, font] : texts) drawn.insert(text);
    for (const char* expected : {"加锁", "解锁", "退出", "密码错误!!", "Kestavo - 加锁状态", "确定"}) {
        EXPECT_TRUE(drawn.contains(expected)) << expected << " was never drawn";
    }
    for (const auto& [text, font] : texts) {
        SCOPED_TRACE(text + " in " + font.family);
        const cairo_backend::LayoutFaces faces = measurer.faces(text, font);
        EXPECT_EQ(faces.missingGlyphs, 0);
        for (const std::string& family : faces.families) {
            EXPECT_TRUE(family == "AR PL SungtiL GB" || family == "AR PL KaitiM GB") << family;
        }
    }
}

// A message box may show any text, such as an error naming a file: what
// the faces lack shows as boxes, in the box's black, and nothing breaks.
TEST(PanelGlyphs, AMessageNamingAnyFileShowsEveryCharacter) {
    FreeTypeTextMeasurer measurer;
    const std::string line = "cannot read '/home/ب/🙂\xff.png': 没有那个文件或目录";
    dialogs::MessageBoxView box(measurer, {line + "\r\n" + line, forms::vbInformation, "Kestavo"});
    EXPECT_EQ(measurer.faces(line, forms::Font{}).missingGlyphs, 3);
    cairo_backend::ImageCanvas canvas(box.width(), box.height());
    box.paint(canvas.painter(), {0, 0, box.width(), box.height()});
    const forms::TextExtent extent = measurer.measure(line, forms::Font{});
    EXPECT_GE(box.width(), extent.width) << "the box is as wide as its longest line";
    int black = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) black += canvas.pixel(x, y) == forms::rgb(0, 0, 0) ? 1 : 0;
    }
    EXPECT_GT(black, 2 * extent.width) << "two lines of black text";
}

// Each of those texts, and every printable ASCII character, measures and
// looks as pango and cairo drew it, pixel for pixel, at every scale a
// display may have.
TEST(PanelGlyphs, EveryTextLooksAsPangoDrewItAtEveryScale) {
    FreeTypeTextMeasurer measurer;
    auto texts = textsOfEveryState(measurer);
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c) ascii += c;
    texts.emplace_back(ascii, forms::Font{});
    texts.emplace_back(ascii, forms::Font{"楷体_GB2312", 14.25f});
    texts.emplace_back("，。：；！？（）《》“”、…—·０１２３ＡＢＣ", forms::Font{"宋体", 15.0f});
    PangoReference pango;
    int compared = 0;
    for (const auto& [text, font] : texts) {
        for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
            SCOPED_TRACE(text + " in " + font.family + " " + std::to_string(font.sizePoints) + " pt at " +
                         std::to_string(scale));
            const forms::TextExtent extent = pango.measure(text, font, scale);
            const cairo_backend::TextLine line = cairo_backend::layoutLine(text, font, scale);
            EXPECT_EQ(line.width, extent.width);
            EXPECT_EQ(line.height, extent.height);
            // A window of whole pixels around the text, the text 3 pixels in.
            const int width = static_cast<int>(std::ceil((extent.width + 8) / scale));
            const int height = static_cast<int>(std::ceil((extent.height + 8) / scale));
            cairo_backend::ImageCanvas canvas(width, height, cairo_backend::CanvasFormat::Rgb24,
                                              cairo_backend::PixelScale(scale));
            cairo_backend::PixelScale device(scale);
            canvas.painter().fillRect({0, 0, width, height}, kPaper);
            canvas.painter().drawText(text, font, kInk, 3, 3);
            const PangoReference::Image expected = pango.draw(text, font, scale, kInk, kPaper, canvas.width(),
                                                              canvas.height(), device.edge(3), device.edge(3));
            int differing = 0;
            int inked = 0;
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    const std::uint32_t want = expected.pixels[static_cast<std::size_t>(y) * canvas.width() + x];
                    const forms::Color got = canvas.pixel(x, y);
                    const std::uint32_t gotRgb = (std::uint32_t{forms::redOf(got)} << 16) |
                                                 (std::uint32_t{forms::greenOf(got)} << 8) | forms::blueOf(got);
                    differing += gotRgb != want ? 1 : 0;
                    inked += got == kInk ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
            if (text.find_first_not_of(' ') != std::string::npos) {
                EXPECT_GT(inked, 0);
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 6 * 10);
}

}  // namespace
}  // namespace kestavo::testing
