#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "platform/desktop_services.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/held_pointer.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/seat.h"

struct zwlr_input_inhibitor_v1;
struct zwp_confined_pointer_v1;

namespace kestavo::wayland {

// The lock's system-wide effects on Wayland, each a standing state that
// the compositor keeps: confinement is a persistent pointer constraint on
// the form's surface with the rectangle as its region (the whole output
// needs none), held by the program itself until the compositor says it
// holds it; topmost is the overlay layer; "a screen saver runs" is an
// input inhibitor, so that no other client gets input, with exclusive
// keyboard focus on the surface. A call whose effect holds sends nothing.
class WaylandDesktopServices final : public DesktopServices {
public:
    WaylandDesktopServices(Connection& connection, Seat& seat);
    ~WaylandDesktopServices() override;
    WaylandDesktopServices(const WaylandDesktopServices&) = delete;
    WaylandDesktopServices& operator=(const WaylandDesktopServices&) = delete;

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    // The form's surface, or null while it has none; the effects move to
    // each new one.
    void attach(LayerSurface* surface);
    // The surface was asked to move: the region follows it.
    void surfaceMoved() { constrain(); }
    // The layer and keyboard focus the form's surface should have now.
    std::uint32_t layer() const;
    KeyboardFocus keyboardFocus() const;
    // Whether the pointer is over the form's surface: unlocked, the panel
    // asks for the keyboard while it is, and from the start.
    void pointerOver(bool over);

    // Every effect asked for holds, as far as the compositor has said.
    bool inForce() const;

    // The pointer as the program holds it while the compositor does not.
    HeldPointer& held() { return held_; }

    // The constraint's events.
    void confined();
    void unconfined();

private:
    bool coversOutput(const ClipRect& rect) const;
    void constrain();
    void dropConstraint();
    void applySurfaceState();

    Connection& connection_;
    Seat& seat_;
    LayerSurface* surface_ = nullptr;
    bool topmost_ = false;
    bool confining_ = false;
    ClipRect rect_{};
    zwp_confined_pointer_v1* constraint_ = nullptr;
    ClipRect constraintRect_{};
    SurfacePoint constraintOrigin_{};
    bool confinedNow_ = false;
    HeldPointer held_;
    bool screenSaver_ = false;
    bool pointerAway_ = false;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
};

}  // namespace kestavo::wayland
