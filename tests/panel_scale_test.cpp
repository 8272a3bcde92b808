#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "panel/form1.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace kestavo::testing {
namespace {

using cairo_backend::ImageCanvas;
using cairo_backend::PixelScale;

// The panel on the headless backend, painted at a display's scale, as
// --screenshot --scale paints it.
struct ScaledPanel {
    ScaledPanel() : display(640 * 15.0f, 400 * 15.0f, &measurer), form(display.app(), desktop, makePasswordSeal(), attempts) {
        display.start(form);
    }
    std::unique_ptr<ImageCanvas> render(double scale) {
        forms::PixelRect window = form.screenPixelRect();
        auto canvas = std::make_unique<ImageCanvas>(window.width, window.height, cairo_backend::CanvasFormat::Rgb24,
                                                    PixelScale(scale));
        display.app().paint(canvas->painter(), {0, 0, window.width, window.height});
        return canvas;
    }
    // The boxes that show text, which a larger face draws anew.
    std::vector<forms::PixelRect> textBoxes() const {
        return {form.Label1.windowPixelBox(), form.Label2.windowPixelBox(), form.Command1.windowPixelBox(),
                form.Text1.windowPixelBox()};
    }
    // The boxes of stretched pictures, whose device size the rule fills anew.
    std::vector<forms::PixelRect> stretchedBoxes() const {
        std::vector<forms::PixelRect> boxes;
        for (const forms::Image* image : {&form.Image4, &form.Image7, &form.Image8, &form.Image9}) {
            if (image->Stretch()) boxes.push_back(image->windowPixelBox());
        }
        return boxes;
    }

    cairo_backend::FreeTypeTextMeasurer measurer;
    headless::HeadlessApp display;
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form;
};

bool inAny(const std::vector<forms::PixelRect>& boxes, int x, int y) {
    for (const forms::PixelRect& box : boxes) {
        if (box.contains(x, y)) return true;
    }
    return false;
}

class WholeScale : public ::testing::TestWithParam<int> {};

// Outside the text and the stretched pictures, each pixel becomes a block
// of scale x scale device pixels of its colour: nothing blurred, nothing
// shifted.
TEST_P(WholeScale, EveryPixelBecomesABlockOfItsColour) {
    ScaledPanel panel;
    int scale = GetParam();
    auto one = panel.render(1);
    auto scaled = panel.render(scale);
    ASSERT_EQ(scaled->width(), one->width() * scale);
    ASSERT_EQ(scaled->height(), one->height() * scale);
    std::vector<forms::PixelRect> skipped = panel.textBoxes();
    for (const forms::PixelRect& box : panel.stretchedBoxes()) skipped.push_back(box);
    int compared = 0;
    for (int y = 0; y < one->height(); ++y) {
        for (int x = 0; x < one->width(); ++x) {
            if (inAny(skipped, x, y)) continue;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    ASSERT_EQ(scaled->pixel(x * scale + dx, y * scale + dy), one->pixel(x, y))
                        << "window pixel " << x << "," << y;
                }
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, one->width() * one->height() / 2);
}

// The text is laid out again at the device's size, not magnified: the
// status line at 2 is not the 1x text doubled, and it is still crisp, one
// colour or the other with nothing in between.
TEST_P(WholeScale, TextIsDrawnAtTheDevicesSizeAndStaysCrisp) {
    ScaledPanel panel;
    int scale = GetParam();
    auto one = panel.render(1);
    auto scaled = panel.render(scale);
    forms::PixelRect label = panel.form.Label2.windowPixelBox();
    int differing = 0;
    int yellow = 0;
    for (int y = label.y * scale; y < label.bottom() * scale; ++y) {
        for (int x = label.x * scale; x < label.right() * scale; ++x) {
            forms::Color c = scaled->pixel(x, y);
            if (c != one->pixel(x / scale, y / scale)) ++differing;
            if (c == forms::rgb(255, 255, 0)) ++yellow;
            bool partlyYellow = forms::redOf(c) > 150 && forms::greenOf(c) > 150 && c != forms::rgb(255, 255, 0);
            EXPECT_FALSE(partlyYellow) << "a blended pixel of the text at " << x << "," << y;
        }
    }
    EXPECT_GT(differing, 0) << "the text at " << scale << " is the 1x text magnified";
    EXPECT_GT(yellow, 20 * scale * scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, WholeScale, ::testing::Values(2, 3));

// At a fractional scale the picture has the compositor's buffer size, and
// no device pixel outside the text shows a colour that neither the 1x
// picture nor a stretched skin piece has: edges fall on whole device
// pixels and pictures are stretched by the rule (which may show rows the
// 1x squeeze skipped), so nothing is blended. The last column and row reach half a pixel
// beyond the panel, where the skin's pieces run on past it: left out.
TEST(FractionalScale, NothingIsBlended) {
    ScaledPanel panel;
    auto one = panel.render(1);
    auto scaled = panel.render(1.5);
    EXPECT_EQ(scaled->width(), 428);   // 285 x 1.5 = 427.5, halves away from zero
    EXPECT_EQ(scaled->height(), 230);  // 153 x 1.5 = 229.5
    std::set<forms::Color> palette;
    for (int y = 0; y < one->height(); ++y) {
        for (int x = 0; x < one->width(); ++x) palette.insert(one->pixel(x, y));
    }
    for (const forms::Image* image : {&panel.form.Image4, &panel.form.Image7, &panel.form.Image8, &panel.form.Image9}) {
        for (std::uint32_t argb : image->Picture()->pixels) {
            palette.insert(forms::rgb(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                      static_cast<std::uint8_t>(argb)));
        }
    }
    std::vector<forms::PixelRect> text = panel.textBoxes();
    for (int y = 0; y + 1 < scaled->height(); ++y) {
        for (int x = 0; x + 1 < scaled->width(); ++x) {
            if (inAny(text, static_cast<int>(x / 1.5), static_cast<int>(y / 1.5))) continue;
            ASSERT_TRUE(palette.contains(scaled->pixel(x, y))) << "a blended colour at device pixel " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kestavo::testing
