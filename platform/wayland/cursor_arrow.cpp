/*
 * Loads the arrow of the user's cursor theme and puts its first image on two surfaces. The first
 * call to ready does the work; later calls only report whether it succeeded, so a failed load is
 * not tried again. The destructor frees both surfaces, which needs the connection still open.
 */
#include "platform/wayland/cursor_arrow.h"

#include <wayland-cursor.h>

#include <cstdlib>

namespace kestavo::wayland {
namespace {

// Leaves the surface uncommitted, so that ready can still set an input region that takes effect
// with the image.
wl_surface* showing(wl_compositor* compositor, wl_buffer* buffer, const wl_cursor_image& image) {
    wl_surface* surface = wl_compositor_create_surface(compositor);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
    return surface;
}

}  // namespace

CursorArrow::~CursorArrow() {
    if (pointerSurface_ != nullptr) wl_surface_destroy(pointerSurface_);
    if (drawnSurface_ != nullptr) wl_surface_destroy(drawnSurface_);
}

bool CursorArrow::ready() {
    if (tried_) return pointerSurface_ != nullptr;
    tried_ = true;
    const char* sizeText = std::getenv("XCURSOR_SIZE");
    int size = sizeText != nullptr ? std::atoi(sizeText) : 0;
    // An unset size, or text such as "abc" that atoi reads as 0, falls back to 24, as does a
    // negative number.
    wl_cursor_theme* theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size > 0 ? size : 24,
                                                  connection_.shm());
    if (theme == nullptr) return false;
    wl_cursor* cursor = wl_cursor_theme_get_cursor(theme, "left_ptr");
    if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(theme, "default");
    if (cursor != nullptr && cursor->image_count > 0) {
        // Only the first image is used, so an animated cursor stands still.
        const wl_cursor_image& image = *cursor->images[0];
        wl_buffer* buffer = wl_cursor_image_get_buffer(cursor->images[0]);
        hotspotX_ = static_cast<int>(image.hotspot_x);
        hotspotY_ = static_cast<int>(image.hotspot_y);
        pointerSurface_ = showing(connection_.compositor(), buffer, image);
        drawnSurface_ = showing(connection_.compositor(), buffer, image);
        wl_region* none = wl_compositor_create_region(connection_.compositor());
        // The empty region lets pointer input pass through to whatever lies beneath.
        wl_surface_set_input_region(drawnSurface_, none);
        wl_region_destroy(none);
        wl_surface_commit(pointerSurface_);
        wl_surface_commit(drawnSurface_);
    }
    // The compositor takes the commits before the buffers' end, and a
    // surface keeps what a buffer showed when the buffer goes unreused.
    wl_cursor_theme_destroy(theme);
    return pointerSurface_ != nullptr;
}

}  // namespace kestavo::wayland
