// Prints what one key costs in the password box as the text grows: the
// edit in the runtime and the repaint of what it made dirty, with FreeType
// and pixman as a Linux backend paints it. Each figure is a typed character
// and a BackSpace, so the text keeps its length. Allocations are the
// program's own (operator new); FreeType's and pixman's are not counted.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/allocation_count.h"
#include "bench/null_desktop.h"
#include "panel/form1.h"
#include "platform/cairo/image_canvas.h"
#include "platform/cairo/text_layout.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/recording_attempt_log.h"
#include "platform/password_seal_factory.h"

namespace {

using kestavo::bench::allocations;
using kestavo::bench::NullDesktop;
using Clock = std::chrono::steady_clock;

struct Figures {
    double typeUs;
    double backSpaceUs;
    double allocationsPerKey;
};

// The panel with `length` characters in its password box, keyed until a
// quarter second has passed (at least 20 pairs of keys).
Figures measureAt(std::size_t length) {
    using namespace kestavo;
    cairo_backend::FreeTypeTextMeasurer measurer;
    headless::HeadlessApp display(1920 * TwipsPerPixel, 1080 * TwipsPerPixel, &measurer);
    NullDesktop desktop;
    headless::RecordingAttemptLog attempts;
    Form1 form(display.app(), desktop, makePasswordSeal(), attempts);
    display.start(form);
    display.type(std::string(length, 'a'));
    forms::PixelRect window = form.screenPixelRect();
    cairo_backend::ImageCanvas canvas(window.width, window.height);
    auto repaint = [&] {
        forms::PixelRect dirty = display.host().takeDirty();
        if (!dirty.empty()) display.app().paint(canvas.painter(), dirty);
    };
    repaint();

    Clock::duration typing{};
    Clock::duration erasing{};
    std::size_t allocated = 0;
    int pairs = 0;
    while (pairs < 20 || typing + erasing < std::chrono::milliseconds(250)) {
        std::size_t before = allocations;
        auto start = Clock::now();
        display.type("b");
        repaint();
        auto typed = Clock::now();
        display.pressKey(forms::vbKeyBack);
        repaint();
        auto erased = Clock::now();
        allocated += allocations - before;
        typing += typed - start;
        erasing += erased - typed;
        ++pairs;
    }
    auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / pairs; };
    return {us(typing), us(erasing), static_cast<double>(allocated) / (2.0 * pairs)};
}

}  // namespace

int main() {
    std::printf("%10s  %18s  %22s  %20s\n", "characters", "type + repaint us", "BackSpace + repaint us",
                "operator new/key");
    for (std::size_t length : {5u, 5'000u, 50'000u}) {
        Figures f = measureAt(length);
        std::printf("%10zu  %18.1f  %22.1f  %20.1f\n", length, f.typeUs, f.backSpaceUs, f.allocationsPerKey);
    }
    return 0;
}
