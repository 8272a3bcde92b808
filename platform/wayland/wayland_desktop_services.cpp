#include "platform/wayland/wayland_desktop_services.h"

#include <algorithm>

#include "platform/posix/freed_heap.h"
#include "platform/report/report.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

using Confinement = WaylandDesktopServices::Confinement;

void onConfined(void* data, zwp_confined_pointer_v1*) {
    auto& confinement = *static_cast<Confinement*>(data);
    confinement.owner->confined(confinement);
}
void onUnconfined(void* data, zwp_confined_pointer_v1*) {
    auto& confinement = *static_cast<Confinement*>(data);
    confinement.owner->unconfined(confinement);
}

const zwp_confined_pointer_v1_listener kConstraintListener = {
    .confined = onConfined,
    .unconfined = onUnconfined,
};

}  // namespace

WaylandDesktopServices::WaylandDesktopServices(Connection& connection, Seats& seats)
    : connection_(connection), seats_(seats), held_(connection, seats) {
    // A pointer that comes later is confined at once; one that goes takes
    // its constraint with it.
    seats_.onPointerChanged = [this] {
        dropConstraint();
        constrain();
    };
    seats_.onKeyboardFocus = [this](wl_surface* surface, bool entered) {
        claim_.focusChanged(surface, entered);
        applySurfaceState();
    };
    seats_.onSeatAdded = [this] { seatAdded(); };
}

// An input inhibitor covers the seats there were when it was taken (sway
// 1.7): a later one's keys go to other programs and the compositor's
// shortcuts. A session lock takes every seat.
void WaylandDesktopServices::seatAdded() {
    if (!screenSaver_ || connection_.sessionLocks() != nullptr || seatWarned_) return;
    seatWarned_ = true;
    report::warning("a seat was added while the panel is locked: the compositor's input inhibitor does not cover it, so "
                "other programs and the compositor's shortcuts get its input; its keys may reach them, a password "
                "too");
}

WaylandDesktopServices::~WaylandDesktopServices() {
    seats_.onPointerChanged = nullptr;
    seats_.onKeyboardFocus = nullptr;
    seats_.onSeatAdded = nullptr;
    dropConstraint();
    if (inhibitor_ != nullptr) zwlr_input_inhibitor_v1_destroy(inhibitor_);
}

void WaylandDesktopServices::attach(LayerSurface* surface) {
    // The pointer is not owned. Pass null before destroying the surface, so that
    // followFormSurface() also moves formSurface_ off it.
    layerSurface_ = surface;
    applySurfaceState();
    followFormSurface();
}

std::uint32_t WaylandDesktopServices::layer() const {
    return topmost_ ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

void WaylandDesktopServices::clicked() {
    claim_.clicked();
    applySurfaceState();
}

void WaylandDesktopServices::applySurfaceState() {
    if (layerSurface_ == nullptr) return;
    layerSurface_->setLayer(layer());
    layerSurface_->setKeyboard(keyboardFocus());
    layerSurface_->commitState();
}

bool WaylandDesktopServices::layerSurfaceShows() const {
    // While releasing, the layer surface counts as showing even though the lock still holds, so
    // that the unlocked panel can be painted on it first.
    if (sessionLock_ == nullptr || releasing_) return true;
    SessionLock::State state = sessionLock_->state();
    return state != SessionLock::State::Asked && state != SessionLock::State::Locked;
}

void WaylandDesktopServices::followFormSurface() {
    if (sessionLock_ != nullptr) {
        SessionLock::State state = sessionLock_->state();
        // An unlocked lock is always discarded. A refused or ended one stays while a lock is still
        // wanted, because SetWindowPos reads its state to decide whether to ask again.
        bool dead = state == SessionLock::State::Unlocked ||
                    (state != SessionLock::State::Locked && state != SessionLock::State::Asked && !sessionLockWanted());
        if (dead) {
            sessionLock_.reset();
            releasing_ = false;
        }
    }
    FormSurface* target = layerSurface_;
    if (sessionLock_ != nullptr && sessionLock_->state() == SessionLock::State::Locked && !releasing_) {
        target = sessionLock_->firstSurface();
    } else if (sessionLock_ != nullptr && sessionLock_->state() == SessionLock::State::Asked) {
        // Nothing shows the form until the compositor answers.
        target = nullptr;
    }
    // An unchanged target ends here, which makes repeated calls cheap.
    if (target == formSurface_) return;
    // The constraint is bound to the old surface, so it goes before the switch; the callback comes
    // last, when claim and confinement already follow the new surface.
    dropConstraint();
    formSurface_ = target;
    claim_.setSurface(target != nullptr ? target->surface() : nullptr);
    applySurfaceState();
    constrain();
    if (onFormSurfaceChanged) onFormSurfaceChanged();
}

bool WaylandDesktopServices::coversOutput(const ClipRect& rect) const {
    const Output* output = connection_.firstOutput();
    // With no output there is nothing to confine to, so the clip is treated as none.
    if (output == nullptr) return true;
    // Right and bottom are exclusive edges: on a 1920x1080 output, 0,0,1920,1080 covers it, while
    // 0,0,1919,1080 does not and is confined.
    return rect.left <= 0 && rect.top <= 0 && rect.right >= output->width() && rect.bottom >= output->height();
}

void WaylandDesktopServices::ClipCursor(const ClipRect* rect) {
    if (rect == nullptr || coversOutput(*rect)) {
        confining_ = false;
        dropConstraint();
        return;
    }
    confining_ = true;
    rect_ = *rect;
    constrain();
}

// The region is in the surface's coordinates, at the place the surface
// is asked to take with the same commit. On a lock surface the program
// holds the pointer itself: the lock's surfaces cover every output and get
// all input, and a compositor that confines to a region the pointer is
// not in yet leaves it stuck where it is.
void WaylandDesktopServices::constrain() {
    if (!confining_ || formSurface_ == nullptr || seats_.pointerCount() == 0) return;
    SurfacePoint origin = formSurface_->requestedOrigin();
    bool same = rect_ == constraintRect_ && origin.x == constraintOrigin_.x && origin.y == constraintOrigin_.y;
    bool compositorMayHold = connection_.pointerConstraints() != nullptr && formSurface_ == layerSurface_;
    if (compositorMayHold && !(constraints_.size() == seats_.pointerCount() && same)) {
        wl_region* region = wl_compositor_create_region(connection_.compositor());
        wl_region_add(region, rect_.left - origin.x, rect_.top - origin.y, rect_.right - rect_.left,
                      rect_.bottom - rect_.top);
        seats_.forEachPointer([&](wl_pointer* pointer) {
            auto held = std::find_if(constraints_.begin(), constraints_.end(),
                                     [&](const auto& c) { return c->pointer == pointer; });
            if (held != constraints_.end()) {
                if (!same) zwp_confined_pointer_v1_set_region((*held)->constraint, region);
                return;
            }
            auto confinement = std::make_unique<Confinement>();
            confinement->owner = this;
            confinement->pointer = pointer;
            confinement->constraint = zwp_pointer_constraints_v1_confine_pointer(
                connection_.pointerConstraints(), formSurface_->surface(), pointer, region,
                ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
            zwp_confined_pointer_v1_add_listener(confinement->constraint, &kConstraintListener, confinement.get());
            constraints_.push_back(std::move(confinement));
        });
        wl_region_destroy(region);
        wl_surface_commit(formSurface_->surface());
    }
    constraintRect_ = rect_;
    constraintOrigin_ = origin;
    if (!allConfined() && !(held_.active() && same)) held_.hold(formSurface_->surface(), origin, rect_);
}

void WaylandDesktopServices::dropConstraint() {
    held_.release();
    for (const auto& confinement : constraints_) zwp_confined_pointer_v1_destroy(confinement->constraint);
    constraints_.clear();
}

bool WaylandDesktopServices::allConfined() const {
    return !constraints_.empty() && constraints_.size() == seats_.pointerCount() &&
           std::all_of(constraints_.begin(), constraints_.end(), [](const auto& c) { return c->active; });
}

// The compositor holds the pointers now: they need not be held by us.
void WaylandDesktopServices::confined(Confinement& confinement) {
    confinement.active = true;
    if (allConfined()) held_.release();
}

// Deactivated by the compositor while the lock wants it: take it again.
void WaylandDesktopServices::unconfined(Confinement& confinement) {
    confinement.active = false;
    if (!confining_) return;
    dropConstraint();
    constrain();
}

// Topmost is a standing state; each tick also asks again for a session
// lock that was lost, as a failed call is made again at its next occasion.
void WaylandDesktopServices::SetWindowPos(std::intptr_t, std::intptr_t hWndInsertAfter, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::uint32_t) {
    if (hWndInsertAfter != HWND_TOPMOST) return;
    if (sessionLock_ != nullptr && sessionLockWanted() && !releasing_) {
        SessionLock::State state = sessionLock_->state();
        // A lock still asked for or held is left alone; the new request replaces the old lock
        // object.
        if (state == SessionLock::State::Refused || state == SessionLock::State::Ended) askSessionLock();
    }
    if (topmost_) return;
    topmost_ = true;
    applySurfaceState();
}

void WaylandDesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                   std::uint32_t) {
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return;
    storePreviousState(pvParam, screenSaver_);
    bool running = uiParam != 0;
    if (running) cursorDue_ = true;
    bool was = screenSaver_;
    if (running && !was) seatWarned_ = false;
    screenSaver_ = running;
    if (connection_.sessionLocks() != nullptr) {
        if (running && !was) heldBefore_ = adopted_ || resumed_;
        if (running) {
            bool alive = sessionLock_ != nullptr && (sessionLock_->state() == SessionLock::State::Asked ||
                                                     (sessionLock_->state() == SessionLock::State::Locked &&
                                                      !sessionLock_->unlocking()));
            if (alive) {
                sessionLock_->keep();
            } else {
                askSessionLock();
            }
            releasing_ = false;
        } else if (sessionLock_ != nullptr) {
            // Let go once the layer surface shows the unlocked panel.
            releasing_ = true;
            adopted_ = false;
        }
        followFormSurface();
        return;
    }
    if (running && inhibitor_ == nullptr && connection_.inhibitManager() != nullptr) {
        inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(connection_.inhibitManager());
    } else if (!running && inhibitor_ != nullptr) {
        zwlr_input_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
    claim_.setLocked(running);
    applySurfaceState();
    keyboardCheckDue_ = running;
    if (running) {
        if (covers_ == nullptr) covers_ = std::make_unique<OutputCovers>(connection_, background_);
    } else {
        lockHandled_.reset();
        covers_.reset();
    }
}

// A surface gets the keyboard as it first shows: one made for a lock that
// comes back on a new connection has it only once painted.
void WaylandDesktopServices::checkKeyboard() {
    if (!keyboardCheckDue_ || formSurface_ == nullptr || !formSurface_->shown()) return;
    keyboardCheckDue_ = false;
    lockHandled_ = std::make_unique<SyncPoint>(connection_.display(), [this] {
        seats_.forEachKeyboard([this](wl_surface* surface) { claim_.lockTookHold(true, surface); });
    });
}

void WaylandDesktopServices::followOutputs() {
    if (covers_ != nullptr) covers_->followOutputs();
    if (sessionLock_ != nullptr) sessionLock_->followOutputs();
}

void WaylandDesktopServices::flushCovers() {
    if (covers_ != nullptr) covers_->flushPaint();
}

// The cursor theme takes some 30 ms to read. Read at the first motion over
// the lock, a flood of motion meanwhile fills the compositor's buffer for
// us, and a compositor drops a client whose buffer is full; read as the
// lock is asked for, it makes the lock late. So it is read once the lock
// holds and what it painted has gone out.
void WaylandDesktopServices::prepareCursor() {
    if (!cursorDue_ || !inForce() || (covers_ != nullptr && !covers_->shown())) return;
    cursorDue_ = false;
    wl_display_flush(connection_.display());
    seats_.arrow().ready();
    // Reading the theme takes a few hundred kB of the heap for a moment;
    // their pages go back rather than stay with the lock.
    posix::releaseFreedHeap();
}

void WaylandDesktopServices::askSessionLock() {
    sessionLock_ = std::make_unique<SessionLock>(connection_, background_);
    sessionLock_->onStateChanged = [this] { sessionLockChanged(); };
    // Events still to come may name the form's surface: nothing points at
    // one that an output or the lock took with it.
    sessionLock_->onSurfaceGoing = [this](const LockSurface* surface) {
        if (surface != formSurface_) return;
        dropConstraint();
        formSurface_ = nullptr;
        claim_.setSurface(nullptr);
        if (onFormSurfaceChanged) onFormSurfaceChanged();
    };
}

void WaylandDesktopServices::takeOverSessionLock() {
    if (connection_.sessionLocks() == nullptr || sessionLock_ != nullptr) return;
    // Set before asking, so that the lock counts as wanted and a refusal is recognised as a failed
    // takeover.
    adopted_ = true;
    askSessionLock();
}

void WaylandDesktopServices::sessionLockChanged() {
    switch (sessionLock_->state()) {
    case SessionLock::State::Locked:
        heldBefore_ = true;
        if (onSessionLockHeld) onSessionLockHeld(true);
        break;
    case SessionLock::State::Refused:
        if (adopted_ && !screenSaver_) {
            adopted_ = false;
            report::warning("the session stays locked by another program: there is no lock to take over");
        } else if (!heldBefore_ && screenSaver_ && onLockRefused) {
            onLockRefused();
        }
        break;
    case SessionLock::State::Ended:
    case SessionLock::State::Unlocked:
        if (onSessionLockHeld) onSessionLockHeld(false);
        break;
    case SessionLock::State::Asked:
        break;
    }
}

void WaylandDesktopServices::releaseSessionLock() {
    // Does nothing unless a release is pending, so it can be called on each paint.
    if (!releasing_ || sessionLock_ == nullptr) return;
    sessionLock_->unlock();
    followFormSurface();
}

void WaylandDesktopServices::settle() {
    if (sessionLock_ == nullptr) return;
    if (releasing_) sessionLock_->unlock();
    sessionLock_->settle();
}

bool WaylandDesktopServices::inForce() const {
    if (formSurface_ == nullptr || !formSurface_->shown()) return false;
    // A panel that spreads over the output on its layer surface holds once
    // the first output shows it there as the compositor answered, painted,
    // and every other output's cover is painted too: before that the
    // desktop may still show.
    if (screenSaver_ && formSurface_ == layerSurface_) {
        if (!layerSurface_->coverShown() || (covers_ != nullptr && !covers_->shown())) return false;
    }
    if (connection_.sessionLocks() != nullptr && sessionLockWanted() && !releasing_) {
        bool held = sessionLock_ != nullptr && sessionLock_->state() == SessionLock::State::Locked &&
                    sessionLock_->firstSurface() != nullptr;
        if (!held) return false;
    }
    bool pointerFree = confining_ && seats_.pointerCount() > 0 && !allConfined() && !held_.active();
    return !pointerFree;
}

}  // namespace kestavo::wayland
