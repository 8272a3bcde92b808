#pragma once

#include <wayland-client.h>

#include "platform/wayland/connection.h"

namespace kestavo::wayland {

// The arrow of the user's cursor theme ($XCURSOR_THEME, $XCURSOR_SIZE),
// on two surfaces of ours: one the compositor shows as the cursor over our
// surfaces, one the held pointer draws. The theme holds every cursor it
// has, half a megabyte of pictures, so it goes as soon as both surfaces
// show the arrow; they keep it. Loaded at the first use, or before.
class CursorArrow {
public:
    explicit CursorArrow(Connection& connection) : connection_(connection) {}
    ~CursorArrow();
    CursorArrow(const CursorArrow&) = delete;
    CursorArrow& operator=(const CursorArrow&) = delete;

    // Both surfaces show the arrow; false if there is no theme to take it from.
    bool ready();
    wl_surface* forPointer() const { return pointerSurface_; }
    // Takes no input: what lies beneath gets it.
    wl_surface* forDrawing() const { return drawnSurface_; }
    int hotspotX() const { return hotspotX_; }
    int hotspotY() const { return hotspotY_; }

private:
    Connection& connection_;
    bool tried_ = false;
    wl_surface* pointerSurface_ = nullptr;
    wl_surface* drawnSurface_ = nullptr;
    int hotspotX_ = 0;
    int hotspotY_ = 0;
};

}  // namespace kestavo::wayland
