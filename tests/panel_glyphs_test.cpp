#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panel/form1.h"
#include "platform/cairo/pango_text_measurer.h"
#include "platform/dialogs/message_box_view.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace kestavo::testing {
namespace {

using cairo_backend::PangoTextMeasurer;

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

// The panel is drawn with two faces; the font configuration knows no
// other, so a character outside them would show as a box.
TEST(PanelGlyphs, EveryTextOfEveryStateHasItsGlyphsInThePanelsTwoFaces) {
    PangoTextMeasurer measurer;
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
    ASSERT_TRUE(display.app().tooltip().visible());
    display.app().tooltip().paint(recorder, 0, 0);  // in a window of its own
    display.type("密码");
    display.pressKey(forms::vbKeyReturn);
    paint();
    display.type("wrong");
    display.pressKey(forms::vbKeyReturn);
    paint();
    display.pressKey(forms::vbKeyF1);
    ASSERT_EQ(display.host().messageBoxes().size(), 1u);
    dialogs::MessageBoxView box(measurer, display.host().messageBoxes().front());
    box.paint(recorder, {0, 0, box.width(), box.height()});

    std::set<std::string> drawn;
    for (const auto& [text, font] : recorder.texts) drawn.insert(text);
    for (const char* expected : {"加锁", "解锁", "退出", "密码错误!!", "Kestavo - 加锁状态", "确定"}) {
        EXPECT_TRUE(drawn.contains(expected)) << expected << " was never drawn";
    }
    for (const auto& [text, font] : recorder.texts) {
        SCOPED_TRACE(text + " in " + font.family);
        const cairo_backend::LayoutFaces faces = measurer.faces(text, font);
        EXPECT_EQ(faces.missingGlyphs, 0);
        for (const std::string& family : faces.families) {
            EXPECT_TRUE(family == "AR PL SungtiL GB" || family == "AR PL KaitiM GB") << family;
        }
    }
}

}  // namespace
}  // namespace kestavo::testing
