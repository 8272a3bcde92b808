#include "platform/wayland/standalone_message_box.h"

#include <poll.h>

#include <cerrno>

#include "platform/cairo/text_layout.h"
#include "platform/dialogs/message_box_view.h"
#include "platform/keysyms/keysym_keys.h"
#include "platform/posix/steady_clock.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/seats.h"

namespace kestavo::wayland {
namespace {

// The box's surface takes the seat's input in the box's own pixels.
class BoxInput final : public InputSink {
public:
    BoxInput(dialogs::MessageBoxView& view, LayerSurface& surface) : view_(view), surface_(surface) {}

    void pointerMoved(wl_surface*, double, double, std::int16_t, std::int16_t) override {}
    void pointerLeft(wl_surface*) override {}
    void pointerRelative(double, double, std::int16_t, std::int16_t) override {}
    void pointerButton(wl_surface* surface, double x, double y, std::int16_t button, bool pressed,
                       std::int16_t) override {
        // The seat reports buttons for whatever surface the pointer is over, so presses elsewhere
        // and other buttons are dropped here.
        if (surface != surface_.surface() || button != forms::vbLeftButton) return;
        int px = static_cast<int>(x);
        int py = static_cast<int>(y);
        surface_.markDirty(pressed ? view_.press(px, py) : view_.release(px, py));
    }
    void keyTyped(std::uint32_t keysym, const std::string&, std::int16_t) override {
        view_.key(keysyms::virtualKey(keysym));
    }

private:
    dialogs::MessageBoxView& view_;
    LayerSurface& surface_;
};

}  // namespace

void showStandaloneMessageBox(Connection& connection, posix::CloseSignals& signals, const std::string& prompt) {
    const Output* output = connection.firstOutput();
    if (output == nullptr) return;
    cairo_backend::FreeTypeTextMeasurer measurer;
    dialogs::MessageBoxView view(measurer, {prompt, forms::vbInformation, "Kestavo"});
    LayerSurface surface(connection, "kestavo", ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, output);
    // High on the output, where a panel centred on it leaves room: sway 1.7
    // stacks a newer overlay surface below an older one.
    surface.place({(output->width() - view.width()) / 2, output->height() / 8, view.width(), view.height()});
    surface.setKeyboard(KeyboardFocus::OnDemand);
    surface.commitState();
    posix::SteadyClock clock;
    Seats seats(connection, clock);
    BoxInput input(view, surface);
    seats.setSink(input);
    wl_display* display = connection.display();
    while (!view.dismissed() && !surface.closed()) {
        surface.flushPaint([&](forms::Painter& painter, const forms::PixelRect& rect) { view.paint(painter, rect); });
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) connection.fail();
        }
        wl_display_flush(display);
        pollfd fds[2] = {{connection.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno != EINTR) connection.fail();
            continue;
        }
        if (fds[0].revents != 0) {
            if (wl_display_read_events(display) < 0) connection.fail();
        } else {
            wl_display_cancel_read(display);
        }
        if ((fds[1].revents & POLLIN) && signals.drain()) return;
        if (wl_display_dispatch_pending(display) < 0) connection.fail();
    }
}

}  // namespace kestavo::wayland
