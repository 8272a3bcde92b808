#include "platform/wayland/backdrop.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <stdexcept>
#include <string>

#include "viewporter-client-protocol.h"

namespace kestavo::wayland {
namespace {

// A few pixels of a runtime colour (&H00BBGGRR), in XRGB. Only the inner
// ones are stretched, a quarter of the side in from each edge: a
// compositor that filters the stretch (labwc, sway 1.7 on a scaled output)
// then blends them with their like, never with what lies beyond the
// buffer's edge.
constexpr int kPatchSide = 8;
constexpr int kPatchMargin = kPatchSide / 4;

wl_buffer* colourPatch(wl_shm* shm, forms::Color color) {
    std::uint32_t xrgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    std::uint32_t pixels[kPatchSide * kPatchSide];
    std::fill(std::begin(pixels), std::end(pixels), xrgb);
    int fd = memfd_create("kestavo-patch", MFD_CLOEXEC);
    if (fd < 0 || write(fd, pixels, sizeof pixels) != static_cast<ssize_t>(sizeof pixels)) {
        if (fd >= 0) close(fd);
        throw std::runtime_error(std::string("cannot create a buffer: ") + std::strerror(errno));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, sizeof pixels);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kPatchSide, kPatchSide, kPatchSide * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

Backdrop::Backdrop(Connection& connection, wl_surface* surface, forms::Color background)
    : surface_(surface),
      viewport_(wp_viewporter_get_viewport(connection.viewporter(), surface)),
      patch_(colourPatch(connection.shm(), background)),
      content_(wl_compositor_create_surface(connection.compositor())),
      subsurface_(wl_subcompositor_get_subsurface(connection.subcompositor(), content_, surface)),
      buffers_(connection) {
    // Input goes to the surface beneath, in the output's pixels; the two
    // show their changes together, at the surface's commit.
    wl_region* none = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(content_, none);
    wl_region_destroy(none);
    wl_subsurface_set_sync(subsurface_);
    // Right above the stretched patch, below the cursor and the about box.
    wl_subsurface_place_above(subsurface_, surface);
}

Backdrop::~Backdrop() {
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(content_);
    wp_viewport_destroy(viewport_);
    wl_buffer_destroy(patch_);
}

void Backdrop::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    stretched_ = false;
}

void Backdrop::setContent(const forms::PixelRect& rect, SurfacePoint windowOrigin) {
    if (rect == rect_ && windowOrigin.x == windowOrigin_.x && windowOrigin.y == windowOrigin_.y) return;
    rect_ = rect;
    windowOrigin_ = windowOrigin;
    buffers_.resize(rect.width, rect.height);
    buffers_.setOrigin(rect.x, rect.y);
    moved_ = true;
}

void Backdrop::flush(const ShmBuffers::PaintFn& paint) {
    bool changed = false;
    if (!stretched_ && width_ > 0 && height_ > 0) {
        wl_surface_attach(surface_, patch_, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, kPatchSide, kPatchSide);
        wp_viewport_set_source(viewport_, wl_fixed_from_int(kPatchMargin), wl_fixed_from_int(kPatchMargin),
                               wl_fixed_from_int(kPatchSide - 2 * kPatchMargin),
                               wl_fixed_from_int(kPatchSide - 2 * kPatchMargin));
        wp_viewport_set_destination(viewport_, width_, height_);
        stretched_ = true;
        changed = true;
    }
    if (moved_) {
        wl_subsurface_set_position(subsurface_, windowOrigin_.x + rect_.x, windowOrigin_.y + rect_.y);
        if (rect_.empty()) {
            // Nothing of the window shows: the subsurface unmaps.
            wl_surface_attach(content_, nullptr, 0, 0);
            wl_surface_commit(content_);
        }
        moved_ = false;
        changed = true;
    }
    if (buffers_.dirty() && !rect_.empty()) changed = buffers_.flush(content_, paint) || changed;
    if (changed) wl_surface_commit(surface_);
}

void Backdrop::paintAhead(const ShmBuffers::PaintFn& paint) {
    if (buffers_.dirty() && !rect_.empty()) buffers_.flush(content_, paint);
}

}  // namespace kestavo::wayland
