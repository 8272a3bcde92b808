#include "app/screenshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/twips.h"
#include "panel/form1.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/headless/recording_desktop_services.h"
#include "platform/password_seal_factory.h"

namespace kestavo {

void renderScreenshot(const ScreenshotOptions& options) {
    cairo_backend::FreeTypeTextMeasurer measurer;
    headless::HeadlessApp display(pixelsToTwips(options.screenWidth), pixelsToTwips(options.screenHeight), &measurer);
    headless::RecordingDesktopServices desktop;
    headless::RecordingAttemptLog attempts;  // a screenshot's lock is no lock: nothing goes to the system log
    Form1 form(display.app(), desktop, makePasswordSeal(), attempts);
    display.start(form);

    if (options.locked || options.wrongPassword) {
        display.type("kestavo");
        display.pressKey(forms::vbKeyReturn);
    }
    if (options.wrongPassword) {
        display.type("wrong");
        display.pressKey(forms::vbKeyReturn);
    }
    if (options.hover) {
        // The close knob: Image10's box, in window twips.
        float x = form.Picture1.Left() + form.Image10.Left() + 90;
        float y = form.Picture1.Top() + form.Image10.Top() + 135;
        display.moveTo(x, y);
        // Resting there long enough for the tip to show, as a user would see it.
        display.advance(600);
    }

    cairo_backend::PixelScale scale(options.scale);
    forms::PixelRect window = form.screenPixelRect();
    cairo_backend::ImageCanvas canvas(window.width, window.height, cairo_backend::CanvasFormat::Rgb24, scale);
    display.app().paint(canvas.painter(), {0, 0, window.width, window.height});
    const auto& tip = display.host().tip();
    if (!tip) {
        canvas.savePng(options.path);
        return;
    }
    // The tip's window where it stands beside the pointer; the picture
    // grows to hold it, transparent where neither window lies.
    forms::PixelRect whole = forms::united(window, tip->box);
    cairo_backend::ImageCanvas tipCanvas(tip->box.width, tip->box.height, cairo_backend::CanvasFormat::Rgb24, scale);
    display.app().tooltip().paint(tipCanvas.painter(), 0, 0);
    bool grown = whole != window;
    cairo_backend::ImageCanvas picture(whole.width, whole.height,
                                       grown ? cairo_backend::CanvasFormat::Argb32 : cairo_backend::CanvasFormat::Rgb24,
                                       scale);
    // Opaque pixels, row by row, at their device place.
    auto place = [&](cairo_backend::ImageCanvas& part, const forms::PixelRect& at) {
        int dx = scale.edge(at.x - whole.x);
        int dy = scale.edge(at.y - whole.y);
        int width = std::min(part.width(), picture.width() - dx);
        for (int y = 0; y < part.height() && dy + y < picture.height(); ++y) {
            const std::uint32_t* from = part.data() + static_cast<std::ptrdiff_t>(y) * part.width();
            std::uint32_t* to = picture.data() + static_cast<std::ptrdiff_t>(dy + y) * picture.width() + dx;
            for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
        }
    };
    place(canvas, window);
    place(tipCanvas, tip->box);
    picture.savePng(options.path);
}

}  // namespace kestavo
