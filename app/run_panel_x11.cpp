#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/requested_lock.h"
#include "app/run_panel.h"
#include "core/twips.h"
#include "panel/form1.h"
#include "platform/cairo/text_layout.h"
#include "platform/pam/pam_service.h"
#include "platform/pam/pam_unlock_check.h"
#include "platform/password_seal_factory.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/descriptor_watch.h"
#include "platform/posix/steady_clock.h"
#include "platform/posix/syslog_attempt_log.h"
#include "platform/report/report.h"
#include "platform/x11/connection.h"
#include "platform/x11/event_loop.h"
#include "platform/x11/instance_messages.h"
#include "platform/x11/single_instance.h"
#include "platform/x11/x11_desktop_services.h"
#include "platform/x11/x11_host.h"

namespace kestavo {
namespace {

constexpr const char* kAlreadyRunning = "Kestavo is already running on this display.";

void openDisplay(std::optional<x11::Connection>& connection) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') throw NoDisplayError("no display to show the panel on: DISPLAY is not set");
    try {
        connection.emplace();
    } catch (const std::runtime_error& error) {
        throw NoDisplayError(error.what());
    }
}

// Another Kestavo owns the display. A session locker's lock is the one
// that holds there, or the one it asks that Kestavo to take; a plain
// second panel says it runs already, in a box of its own, unless the lock
// of the first would cover the box and keep the keyboard from it.
int besideTheOwner(x11::Connection& connection, const SessionOptions& session, LockHandover& handover,
                   posix::CloseSignals& signals) {
    if (session.locked) {
        // An idle tool's trigger again: the lock that holds is enough.
        if (x11::ownerHoldsLock(connection)) {
            report::noticef("Kestavo holds the lock on this display already (%s)", connection.name());
            handover.held();
            return 0;
        }
        return askedLockStatus(x11::askOwnerToLock(connection, session.exitChord, signals, kAskedLockLimitMs),
                               handover);
    }
    if (x11::ownerLock(connection) != x11::OwnerLock::Unlocked) {
        report::errorf("%s It is locked: no box would show (%s)", kAlreadyRunning, connection.name());
        return 1;
    }
    report::errorf("%s (%s)", kAlreadyRunning, connection.name());
    cairo_backend::FreeTypeTextMeasurer measurer;
    x11::showAlone(connection, measurer, {kAlreadyRunning, forms::vbInformation, "Kestavo"}, signals);
    return 1;
}

}  // namespace

// The panel on $DISPLAY: the runtime's screen is the primary monitor, and
// one loop serves the window, the timers and the signals until the end.
int runPanelOnDisplay(const SessionOptions& session, LockHandover& handover) {
    // Before anything else, so that no thread misses the blocked set.
    posix::CloseSignals signals;
    // Typed text is looked up as UTF-8 whatever the user's locale.
    if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C.UTF-8");
    std::optional<x11::Connection> opened;
    openDisplay(opened);
    x11::Connection& connection = *opened;
    if (!x11::claimDisplay(connection)) return besideTheOwner(connection, session, handover, signals);
    if (connection.xwayland()) {
        report::warning("the X server is Xwayland: the lock's grabs and stacking hold against X programs only, "
                        "not against the Wayland desktop and its native programs");
    }
    // The PAM child is forked now, while the program is small.
    posix::DescriptorWatch descriptors;
    std::optional<pam::PamUnlockCheck> loginCheck;
    if (session.locked) {
        // Without its service PAM denies every password: a lock nobody
        // could open. Said before anything is grabbed.
        if (!pam::serviceReady()) return 1;
        loginCheck.emplace(descriptors, std::string(pam::kService));
    }
    posix::SteadyClock clock;
    cairo_backend::FreeTypeTextMeasurer measurer;
    forms::Application app(clock, measurer, connection.runtimeScreen(), "Kestavo");
    x11::EventLoop loop(connection, app, signals);
    x11::X11DesktopServices desktop(connection, clock);
    x11::X11Host host(connection, app, desktop, loop);
    app.setHost(host);
    loop.attach(host, desktop);
    loop.watch(descriptors);
    // A session locker started beside this one asks it to lock.
    RequestedLock requested(descriptors);
    loop.onLockRequest = [&](const x11::LockRequest& request) {
        requested.request(request.exitChord, [&connection, asker = request.asker](const auto& refusal) {
            x11::answerLockRequest(connection, asker, refusal);
        });
    };
    // The lock as other programs ask after it, and the hand-over once it holds.
    loop.onLockState = [&](bool wanted, bool held) {
        x11::recordOwnerLock(connection, wanted, held);
        requested.lockHeld(held);
        if (held && session.locked) handover.held();
    };
    posix::SyslogAttemptLog attempts;
    PanelSettings settings;
    settings.exitChordEnabled = !session.locked || session.exitChord;
    Form1 form(app, desktop, makePasswordSeal(), attempts, settings);
    // A primary monitor too small for the panel counts as the whole screen.
    connection.needRoomFor(twipsToPixels(form.Picture1.Width()), twipsToPixels(form.Picture1.Height()));
    app.screenChanged(connection.runtimeScreen());
    app.start(form);
    requested.serve(&form);
    if (loginCheck) form.LockWithLoginPassword(*loginCheck);
    int status = loop.run();
    requested.serve(nullptr);
    return status;
}

}  // namespace kestavo
