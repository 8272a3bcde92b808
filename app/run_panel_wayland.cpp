#include <clocale>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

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
#include "platform/posix/lock_request.h"
#include "platform/posix/steady_clock.h"
#include "platform/posix/syslog_attempt_log.h"
#include "platform/report/report.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/display_instance.h"
#include "platform/wayland/event_loop.h"
#include "platform/wayland/reconnection.h"
#include "platform/wayland/seats.h"
#include "platform/wayland/standalone_message_box.h"
#include "platform/wayland/wanted_effects.h"
#include "platform/wayland/wayland_desktop_services.h"
#include "platform/wayland/wayland_host.h"

namespace kestavo {
namespace {

constexpr const char* kAlreadyRunning = "Kestavo is already running on this display.";
constexpr const char* kRefused =
    "Kestavo could not lock the session: the compositor\r"
    "refused, as it does while another screen locker holds it.\r"
    "The panel is unlocked. Lock it again later.";
constexpr const char* kKeymapUnusable =
    "The compositor sent a keymap that cannot be used:\r"
    "the keyboard's keys type nothing until one that works\r"
    "comes. A locked panel stays locked.";
constexpr const char* kTakenOver =
    "The Kestavo before this one ended while the session\r"
    "was locked, and the session stayed locked.\r"
    "Lock with a password and unlock with it to go back.";

void openCompositor(std::optional<wayland::Connection>& connection, posix::CloseSignals& signals) {
    try {
        connection.emplace(&signals);
    } catch (const std::runtime_error& error) {
        throw NoDisplayError(error.what());
    }
}

void warnOfWeakLock(const wayland::Connection& connection) {
    if (connection.sessionLocks() == nullptr && connection.inhibitManager() == nullptr) {
        report::warning("the compositor offers neither a session lock nor an input inhibitor: while locked, other "
                        "programs and the compositor's shortcuts may still get input");
    }
    if (connection.pointerConstraints() == nullptr) {
        report::warning("the compositor offers no pointer constraints: the pointer is not held in the panel while "
                        "locked");
    }
}

// How one showing of the panel begins, and how it ended.
struct Showing {
    std::string notice;           // a message box once the panel shows
    bool takeOver = false;        // take the session lock a dead Kestavo left
    std::optional<float> left;    // where the panel stood, if not centred
    float top = 0;
};

struct Outcome {
    int status = 0;
    bool refused = false;  // the lock did not take: show the panel afresh
    float panelLeft = 0;
    float panelTop = 0;
};

// A session locker's lock: its options, its login check, the hand-over.
struct SessionLock {
    const SessionOptions& options;
    LockHandover& handover;
    posix::DescriptorWatch& descriptors;
    pam::PamUnlockCheck* loginCheck;  // null for the panel
    RequestedLock& requested;         // asked by a session locker started beside it
};

// What lasts while the panel shows: the runtime, the form with its state
// and controls, and what the form wants of the desktop.
struct Panel {
    Panel(const wayland::Output& output, const SessionLock& session)
        : app(clock, measurer, forms::ScreenObject(pixelsToTwips(output.width()), pixelsToTwips(output.height())),
              "Kestavo"),
          form(app, wanted, makePasswordSeal(), attempts, settingsFor(session)) {}

    static PanelSettings settingsFor(const SessionLock& session) {
        PanelSettings settings;
        settings.exitChordEnabled = session.loginCheck == nullptr || session.options.exitChord;
        return settings;
    }

    posix::SteadyClock clock;
    cairo_backend::FreeTypeTextMeasurer measurer;
    forms::Application app;
    wayland::WantedEffects wanted;
    posix::SyslogAttemptLog attempts;
    Form1 form;
};

// What one connection to the compositor serves the panel with: the seats,
// the loop, the desktop's effects and the form's window, and how they tell
// the program's record of the lock.
struct Attachment {
    Attachment(wayland::Connection& connection, Panel& shown, posix::CloseSignals& signals,
               wayland::DisplayInstance& instance, const SessionLock& session, Outcome& outcome)
        : panel(shown),
          seats(connection, shown.clock),
          loop(connection, shown.app, signals, seats),
          desktop(connection, seats),
          host(connection, seats, shown.app, desktop, loop) {
        panel.app.setHost(host);
        loop.attach(host, desktop);
        loop.watch(session.descriptors);
        // The hand-over once the lock holds: the compositor's "locked"
        // where it offers a session lock, and every output covered.
        loop.onLockState = [&, this](bool wanted, bool held) {
            instance.lockWanted(wanted);
            session.requested.lockHeld(held);
            if (held && session.loginCheck != nullptr) session.handover.held();
            if (held && resumed && !toldResumed) {
                toldResumed = true;
                report::warning("the panel is locked again, on a new connection to the Wayland compositor");
            }
        };
        desktop.onLockRefused = [&, this] {
            outcome.refused = true;
            panel.app.end(1);
        };
        desktop.onSessionLockHeld = [&](bool held) { instance.sessionLockHeld(held); };
        seats.onKeymapFailed = [this] { host.tellOnceShown(kKeymapUnusable); };
    }
    ~Attachment() { panel.wanted.passTo(nullptr); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // The form, shown on a connection that was lost, shows again as it
    // stands, with every effect it wants; a session lock this program held
    // is taken over, as the compositor keeps it for the connection gone.
    void resume(const wayland::Connection& connection, const wayland::DisplayInstance& instance) {
        resumed = true;
        desktop.resume();
        host.showAgain();
        panel.wanted.passTo(&desktop);
        if (instance.holdsSessionLock() && connection.sessionLocks() != nullptr) desktop.takeOverSessionLock();
        if (!panel.wanted.locking()) {
            report::warning("the panel shows again, on a new connection to the Wayland compositor");
        }
    }

    Panel& panel;
    wayland::Seats seats;
    wayland::EventLoop loop;
    wayland::WaylandDesktopServices desktop;
    wayland::WaylandHost host;
    bool resumed = false;
    bool toldResumed = false;
};

// The form, until it ends or the compositor refuses its lock. A connection
// the compositor drops is made again and the form shown on it as it was:
// locked, the lock comes back at once, so that no fault of the connection
// ends it. Only a compositor that is gone, or keeps ending the program for
// a protocol error, ends it; a session lock then stays where the
// compositor keeps it.
Outcome showPanel(std::optional<wayland::Connection>& connection, posix::CloseSignals& signals,
                  wayland::DisplayInstance& instance, const Showing& showing, const SessionLock& session) {
    const wayland::Output* output = connection->firstOutput();
    if (output == nullptr) throw std::runtime_error("the Wayland compositor has no output to show the panel on");
    Panel panel(*output, session);
    Form1& form = panel.form;
    if (showing.left) {
        form.StartUpPosition(0);
        form.Move(*showing.left, showing.top, form.Width(), form.Height());
    }
    Outcome outcome;
    // A lock asked for by a session locker beside this one goes to this
    // form while it shows, and to nothing once it ends, however it ends.
    struct Serving {
        RequestedLock& requested;
        ~Serving() { requested.serve(nullptr); }
    } serving{session.requested};
    wayland::ReconnectPolicy policy;
    for (bool first = true;; first = false) {
        policy.connected(panel.clock.nowMs());
        std::string lostWhy;
        {
            Attachment attached(*connection, panel, signals, instance, session, outcome);
            if (first) {
                panel.wanted.passTo(&attached.desktop);
                panel.app.start(form);
                if (showing.takeOver) attached.desktop.takeOverSessionLock();
                if (!showing.notice.empty()) attached.host.tellOnceShown(showing.notice);
                session.requested.serve(&form);
                if (session.loginCheck != nullptr) form.LockWithLoginPassword(*session.loginCheck);
            } else {
                attached.resume(*connection, instance);
            }
            try {
                outcome.status = attached.loop.run();
            } catch (const wayland::ConnectionLost& lost) {
                if (!policy.lost(panel.clock.nowMs(), lost.protocolError())) throw;
                lostWhy = lost.what();
            }
            if (lostWhy.empty()) {
                attached.desktop.settle();
                outcome.panelLeft = form.Picture1.Left();
                outcome.panelTop = form.Picture1.Top();
                return outcome;
            }
        }
        report::warning(lostWhy + "; connecting again");
        // Locked, a close signal meanwhile waits for the new loop, which
        // refuses it.
        wayland::reconnect(connection, panel.wanted.locking() ? nullptr : &signals);
        instance.follow(*connection);
    }
}

// Another Kestavo runs on this display. A session locker's lock is the
// session lock it holds, or the lock it asks that Kestavo to take; a plain
// second panel says it runs already, in a box, unless the first one's lock
// would cover the box and keep the keyboard from it.
int besideTheOwner(wayland::Connection& connection, const wayland::DisplayInstance& instance,
                   const SessionOptions& options, LockHandover& handover, posix::CloseSignals& signals) {
    if (options.locked) {
        // An idle tool's trigger again: the compositor's lock holds.
        if (instance.otherHoldsSessionLock()) {
            report::notice("Kestavo holds the lock on this compositor already");
            handover.held();
            return 0;
        }
        return askedLockStatus(posix::askToLock(wayland::DisplayInstance::requestSocketPath(), options.exitChord,
                                                signals, kAskedLockLimitMs),
                               handover);
    }
    if (instance.otherHoldsLock()) {
        report::errorf("%s It is locked: no box would show", kAlreadyRunning);
        return 1;
    }
    report::error(kAlreadyRunning);
    wayland::showStandaloneMessageBox(connection, signals, kAlreadyRunning);
    return 1;
}

}  // namespace

// The panel on the Wayland compositor of $WAYLAND_DISPLAY: the runtime's
// screen is the first output, and one loop serves the surfaces, the
// timers and the signals until the end. A lock that the compositor
// refuses did not take: the panel is shown afresh, unlocked, and says why.
// A connection lost is made again, the form shown on it as it was.
int runPanelOnWayland(const SessionOptions& options, LockHandover& handover) {
    // Before anything else, so that no thread misses the blocked set.
    posix::CloseSignals signals;
    if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C.UTF-8");
    std::optional<wayland::Connection> connection;
    openCompositor(connection, signals);
    wayland::DisplayInstance instance(*connection);
    if (!instance.first()) return besideTheOwner(*connection, instance, options, handover, signals);
    warnOfWeakLock(*connection);
    Showing showing;
    if (instance.sessionLeftLocked() && connection->sessionLocks() != nullptr) {
        report::warning("the Kestavo before this one ended while the session was locked: taking the lock over");
        showing.takeOver = true;
        showing.notice = kTakenOver;
    }
    // The PAM child is forked now, while the program is small.
    posix::DescriptorWatch descriptors;
    std::optional<pam::PamUnlockCheck> loginCheck;
    if (options.locked) {
        if (!pam::serviceReady()) return 1;
        loginCheck.emplace(descriptors, std::string(pam::kService));
        showing.notice.clear();  // nobody is there to read it
    }
    // A session locker started beside this one asks it to lock.
    RequestedLock requested(descriptors);
    posix::LockRequestServer requests(descriptors, wayland::DisplayInstance::requestSocketPath(),
                                      [&](bool exitChord, posix::LockReply reply) {
                                          requested.request(exitChord, std::move(reply));
                                      });
    SessionLock session{options, handover, descriptors, loginCheck ? &*loginCheck : nullptr, requested};
    for (;;) {
        Outcome outcome = showPanel(connection, signals, instance, showing, session);
        if (!outcome.refused) return outcome.status;
        // A session locker has no unlocked panel to fall back to.
        if (options.locked) {
            report::warning("cannot lock: the compositor refused the session lock, as it does while another screen "
                        "locker holds it");
            return 1;
        }
        report::warning("the compositor refused the session lock; the panel is unlocked again");
        showing = {kRefused, false, outcome.panelLeft, outcome.panelTop};
    }
}

}  // namespace kestavo
