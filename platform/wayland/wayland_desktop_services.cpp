#include "platform/wayland/wayland_desktop_services.h"

#include <cstring>

#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {
namespace {

WaylandDesktopServices& of(void* data) { return *static_cast<WaylandDesktopServices*>(data); }

const zwp_confined_pointer_v1_listener kConstraintListener = {
    [](void* data, zwp_confined_pointer_v1*) { of(data).confined(); },
    [](void* data, zwp_confined_pointer_v1*) { of(data).unconfined(); },
};

}  // namespace

WaylandDesktopServices::WaylandDesktopServices(Connection& connection, Seat& seat)
    : connection_(connection), seat_(seat), held_(connection, seat) {
    // A pointer that comes later is confined at once; one that goes takes
    // its constraint with it.
    seat_.onPointerChanged = [this] {
        dropConstraint();
        constrain();
    };
}

WaylandDesktopServices::~WaylandDesktopServices() {
    seat_.onPointerChanged = nullptr;
    dropConstraint();
    if (inhibitor_ != nullptr) zwlr_input_inhibitor_v1_destroy(inhibitor_);
}

void WaylandDesktopServices::attach(LayerSurface* surface) {
    dropConstraint();
    surface_ = surface;
    applySurfaceState();
    constrain();
}

std::uint32_t WaylandDesktopServices::layer() const {
    return topmost_ ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

// A compositor may keep the keyboard with a surface that can take it on
// demand, whatever the user clicks (sway 1.7 does): unlocked, the panel
// gives it up when the pointer leaves, so that other programs can have it.
KeyboardFocus WaylandDesktopServices::keyboardFocus() const {
    if (screenSaver_) return KeyboardFocus::Exclusive;
    return pointerAway_ ? KeyboardFocus::None : KeyboardFocus::OnDemand;
}

void WaylandDesktopServices::pointerOver(bool over) {
    if (pointerAway_ == !over) return;
    pointerAway_ = !over;
    applySurfaceState();
}

void WaylandDesktopServices::applySurfaceState() {
    if (surface_ == nullptr) return;
    surface_->setLayer(layer());
    surface_->setKeyboard(keyboardFocus());
    surface_->commitState();
}

bool WaylandDesktopServices::coversOutput(const ClipRect& rect) const {
    const Output* output = connection_.firstOutput();
    if (output == nullptr) return true;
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
// is asked to take with the same commit.
void WaylandDesktopServices::constrain() {
    if (!confining_ || surface_ == nullptr || seat_.pointer() == nullptr) return;
    SurfacePoint origin = surface_->requestedOrigin();
    bool same = rect_ == constraintRect_ && origin.x == constraintOrigin_.x && origin.y == constraintOrigin_.y;
    if (connection_.pointerConstraints() != nullptr && !(constraint_ != nullptr && same)) {
        wl_region* region = wl_compositor_create_region(connection_.compositor());
        wl_region_add(region, rect_.left - origin.x, rect_.top - origin.y, rect_.right - rect_.left,
                      rect_.bottom - rect_.top);
        if (constraint_ == nullptr) {
            constraint_ = zwp_pointer_constraints_v1_confine_pointer(
                connection_.pointerConstraints(), surface_->surface(), seat_.pointer(), region,
                ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
            zwp_confined_pointer_v1_add_listener(constraint_, &kConstraintListener, this);
            confinedNow_ = false;
        } else {
            zwp_confined_pointer_v1_set_region(constraint_, region);
        }
        wl_region_destroy(region);
        wl_surface_commit(surface_->surface());
    }
    constraintRect_ = rect_;
    constraintOrigin_ = origin;
    if (!confinedNow_ && !(held_.active() && same)) held_.hold(surface_->surface(), origin, rect_);
}

void WaylandDesktopServices::dropConstraint() {
    held_.release();
    if (constraint_ == nullptr) return;
    zwp_confined_pointer_v1_destroy(constraint_);
    constraint_ = nullptr;
    confinedNow_ = false;
}

// The compositor holds the pointer now: it need not be held by us.
void WaylandDesktopServices::confined() {
    confinedNow_ = true;
    held_.release();
}

// Deactivated by the compositor while the lock wants it: take it again.
void WaylandDesktopServices::unconfined() {
    confinedNow_ = false;
    if (!confining_) return;
    dropConstraint();
    constrain();
}

void WaylandDesktopServices::SetWindowPos(std::intptr_t, std::intptr_t hWndInsertAfter, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::uint32_t) {
    if (hWndInsertAfter != HWND_TOPMOST || topmost_) return;
    topmost_ = true;
    applySurfaceState();
}

void WaylandDesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                                   std::uint32_t) {
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return;
    if (pvParam != nullptr) {
        std::int32_t previous = screenSaver_ ? 1 : 0;
        std::memcpy(pvParam, &previous, sizeof previous);
    }
    screenSaver_ = uiParam != 0;
    if (screenSaver_ && inhibitor_ == nullptr && connection_.inhibitManager() != nullptr) {
        inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(connection_.inhibitManager());
    } else if (!screenSaver_ && inhibitor_ != nullptr) {
        zwlr_input_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
    applySurfaceState();
}

bool WaylandDesktopServices::inForce() const {
    if (surface_ == nullptr || !surface_->configured() || surface_->closed()) return false;
    bool pointerFree = confining_ && seat_.pointer() != nullptr && !confinedNow_ && !held_.active();
    return !pointerFree;
}

}  // namespace kestavo::wayland
