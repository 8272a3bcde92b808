/*
 * Builds everything the panel needs on Wayland, wires it together and runs the event loop, whose
 * result becomes the exit status. The order of the locals matters: each is handed references to
 * earlier ones, and destruction runs backwards, so the form goes first and the connection outlives
 * its users. The application and loop need objects built after them, which setHost() and attach()
 * supply before the form starts.
 */
#include <clocale>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/run_panel.h"
#include "core/twips.h"
#include "panel/form1.h"
#include "platform/cairo/pango_text_measurer.h"
#include "platform/password_seal_factory.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/steady_clock.h"
#include "platform/posix/syslog_attempt_log.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/event_loop.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo {
namespace {

// The optional lets the connection be built inside the try block and still live in the caller. The
// error changes type so that main() adds its advice about the environment variables.
void openCompositor(std::optional<wayland::Connection>& connection) {
    try {
        connection.emplace();
    } catch (const std::runtime_error& error) {
        throw NoDisplayError(error.what());
    }
}

}  // namespace

// The panel on the Wayland compositor of $WAYLAND_DISPLAY: the runtime's
// screen is the first output, and one loop serves the surfaces, the
// timers and the signals until the end.
int runPanelOnWayland() {
    // Before anything else, so that no thread misses the blocked set.
    posix::CloseSignals signals;
    // setlocale() returns null when the environment names a locale that is not installed; C.UTF-8
    // then stands in. Only character handling changes, so number formats stay as they were.
    if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C.UTF-8");
    std::optional<wayland::Connection> opened;
    openCompositor(opened);
    wayland::Connection& connection = *opened;
    if (connection.inhibitManager() == nullptr) {
        std::fputs("kestavo: warning: the compositor offers no input inhibitor: while locked, other programs "
                   "may still get input\n", stderr);
    }
    if (connection.pointerConstraints() == nullptr) {
        std::fputs("kestavo: warning: the compositor offers no pointer constraints: the pointer is not held in "
                   "the panel while locked\n", stderr);
    }
    const wayland::Output* output = connection.firstOutput();
    // A plain runtime_error, because a compositor did answer: main() prints it without the advice
    // about missing displays.
    if (output == nullptr) throw std::runtime_error("the Wayland compositor has no output to show the panel on");
    posix::SteadyClock clock;
    cairo_backend::PangoTextMeasurer measurer;
    forms::Application app(clock, measurer,
                           forms::ScreenObject(pixelsToTwips(output->width()), pixelsToTwips(output->height())),
                           "Kestavo");
    wayland::Seat seat(connection, clock);
    wayland::EventLoop loop(connection, app, signals, seat);
    wayland::WaylandDesktopServices desktop(connection, seat);
    wayland::WaylandHost host(connection, seat, app, desktop, loop);
    app.setHost(host);
    loop.attach(host, desktop);
    posix::SyslogAttemptLog attempts;
    Form1 form(app, desktop, makePasswordSeal(), attempts);
    app.start(form);
    return loop.run();
}

}  // namespace kestavo
