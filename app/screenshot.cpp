#include "app/screenshot.h"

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

    forms::PixelRect window = form.screenPixelRect();
    cairo_backend::ImageCanvas canvas(window.width, window.height, cairo_backend::CanvasFormat::Rgb24,
                                      cairo_backend::PixelScale(options.scale));
    display.app().paint(canvas.painter(), {0, 0, window.width, window.height});
    canvas.savePng(options.path);
}

}  // namespace kestavo
