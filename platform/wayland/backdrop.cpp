#include "platform/wayland/backdrop.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "viewporter-client-protocol.h"

namespace kestavo::wayland {
namespace {

// One XRGB pixel of a runtime colour (&H00BBGGRR).
wl_buffer* onePixel(wl_shm* shm, forms::Color color) {
    std::uint32_t xrgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    int fd = memfd_create("kestavo-pixel", MFD_CLOEXEC);
    if (fd < 0 || write(fd, &xrgb, sizeof xrgb) != static_cast<ssize_t>(sizeof xrgb)) {
        if (fd >= 0) close(fd);
        throw std::runtime_error(std::string("cannot create a buffer: ") + std::strerror(errno));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, sizeof xrgb);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

Backdrop::Backdrop(Connection& connection, wl_surface* surface, forms::Color background)
    : surface_(surface),
      viewport_(wp_viewporter_get_viewport(connection.viewporter(), surface)),
      pixel_(onePixel(connection.shm(), background)),
      content_(wl_compositor_create_surface(connection.compositor())),
      subsurface_(wl_subcompositor_get_subsurface(connection.subcompositor(), content_, surface)),
      buffers_(connection.shm()) {
    // Input goes to the surface beneath, in the output's pixels; the two
    // show their changes together, at the surface's commit.
    wl_region* none = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(content_, none);
    wl_region_destroy(none);
    wl_subsurface_set_sync(subsurface_);
    // Right above the stretched pixel, below the cursor and the about box.
    wl_subsurface_place_above(subsurface_, surface);
}

Backdrop::~Backdrop() {
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(content_);
    wp_viewport_destroy(viewport_);
    wl_buffer_destroy(pixel_);
}

void Backdrop::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    stretched_ = false;
}

void Backdrop::setContent(const forms::PixelRect& rect) {
    if (rect == rect_) return;
    rect_ = rect;
    buffers_.resize(rect.width, rect.height);
    buffers_.setOrigin(rect.x, rect.y);
    moved_ = true;
}

void Backdrop::flush(const ShmBuffers::PaintFn& paint) {
    bool changed = false;
    if (!stretched_ && width_ > 0 && height_ > 0) {
        wl_surface_attach(surface_, pixel_, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
        wp_viewport_set_destination(viewport_, width_, height_);
        stretched_ = true;
        changed = true;
    }
    if (moved_) {
        wl_subsurface_set_position(subsurface_, rect_.x, rect_.y);
        moved_ = false;
        changed = true;
    }
    if (buffers_.dirty()) changed = buffers_.flush(content_, paint) || changed;
    if (changed) wl_surface_commit(surface_);
}

}  // namespace kestavo::wayland
