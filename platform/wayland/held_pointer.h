#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <optional>

#include "core/clip_rect.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/seats.h"

namespace kestavo::wayland {

// Confinement kept by the program itself, for a compositor that takes a
// pointer constraint on a layer surface but never activates it (sway 1.7
// activates those of focused windows only). While locked the surface
// covers the output and the inhibitor gives it all input, so the real
// pointer moves over nothing else: the compositor's cursor is hidden, and
// a cursor of ours, in a subsurface, follows the pointer's relative motion
// inside the rectangle. The form gets its input at that position. Until
// the pointer's place is known (the lock began with it elsewhere, and the
// compositor tells nothing before it moves) no cursor of ours is drawn,
// so that there is never a second one beside the compositor's.
class HeldPointer {
public:
    HeldPointer(Connection& connection, Seats& seats);
    ~HeldPointer();
    HeldPointer(const HeldPointer&) = delete;
    HeldPointer& operator=(const HeldPointer&) = delete;

    bool active() const { return parent_ != nullptr; }
    // Holds the pointer inside `rect` (output pixels) over `surface`,
    // whose top-left stands at `origin`; moves an active hold there.
    void hold(wl_surface* surface, SurfacePoint origin, const ClipRect& rect);
    void release();
    // The real pointer is on the surface at (x, y) of its pixels: true if
    // that placed the held pointer, which moves by relative motion after.
    bool entered(double x, double y);
    // A relative motion of the real pointer: only where it is, reckoned
    // for every motion; the cursor follows at showMoves().
    void move(double dx, double dy);
    // The cursor goes where the motions took it, at most once a frame of
    // the display: each move is a request and a repaint for the compositor.
    void showMoves(std::int64_t nowMs);
    // When moves wait to be shown, if any do.
    std::optional<std::int64_t> showDeadline() const;
    // Where the held pointer is, in output pixels.
    double x() const { return x_; }
    double y() const { return y_; }

private:
    void show();
    void keepInside();
    void placeCursor();

    Connection& connection_;
    Seats& seats_;
    wl_surface* parent_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    bool shown_ = false;
    bool moved_ = false;
    std::int64_t shownAt_ = 0;
    SurfacePoint origin_{};
    ClipRect rect_{};
    double x_ = 0;
    double y_ = 0;
};

}  // namespace kestavo::wayland
