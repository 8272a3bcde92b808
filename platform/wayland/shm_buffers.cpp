#include "platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/wayland/connection.h"
#include "viewporter-client-protocol.h"

namespace kestavo::wayland {
namespace {

constexpr std::size_t kBuffers = 2;

// A rectangle wholly outside gives the empty one rather than a negative size. Within 200 x 100,
// {-10, 10, 30, 10} becomes {0, 10, 20, 10}.
forms::PixelRect clipped(const forms::PixelRect& r, int width, int height) {
    int left = std::max(0, r.x);
    int top = std::max(0, r.y);
    int right = std::min(width, r.right());
    int bottom = std::min(height, r.bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

// One buffer: shared memory the compositor reads, a painter on it.
struct ShmBuffers::Buffer {
    Buffer(wl_shm* shm, int width, int height, int deviceWidth, int deviceHeight, cairo_backend::PixelScale scale);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int width;
    int height;
    std::size_t size = 0;
    void* data = MAP_FAILED;
    wl_buffer* buffer = nullptr;
    std::unique_ptr<cairo_backend::CairoPainter> painter;
    // Set when flush commits the buffer, cleared by its release event. While set, the buffer is
    // not painted, and a resize or scale change retires it instead of destroying it.
    bool busy = false;
    // What changed since this buffer was last shown; all of it at first.
    forms::PixelRect stale;
};

namespace {

// The listener holds the Buffer's address. Moving its unique_ptr to retired_ leaves that address
// as it was, so a late release still finds it.
void released(void* data, wl_buffer*) { static_cast<ShmBuffers::Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {.release = released};

}  // namespace

// `w` x `h` are the surface's pixels; the buffer holds `deviceW` x
// `deviceH` device pixels, and `stale` counts in the surface's pixels as
// dirt does.
ShmBuffers::Buffer::Buffer(wl_shm* shm, int w, int h, int deviceW, int deviceH, cairo_backend::PixelScale scale)
    : width(deviceW), height(deviceH), stale{0, 0, w, h} {
    int stride = width * 4;
    size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    int fd = memfd_create("kestavo-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw std::runtime_error(std::string("cannot create a buffer: ") + std::strerror(errno));
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        throw std::runtime_error(std::string("cannot size a buffer: ") + std::strerror(errno));
    }
    data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        throw std::runtime_error(std::string("cannot map a buffer: ") + std::strerror(errno));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    // An RGB24 pixel is a native 32-bit 0x00RRGGBB: XRGB8888.
    buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    painter = std::make_unique<cairo_backend::CairoPainter>(cairo_backend::PixelBuffer{data, width, height, stride},
                                                            scale);
}

ShmBuffers::Buffer::~Buffer() {
    painter.reset();
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
}

ShmBuffers::ShmBuffers(Connection& connection) : connection_(connection) {}

ShmBuffers::~ShmBuffers() {
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
}

void ShmBuffers::resize(int width, int height) {
    // With sizes raised to at least 1, a width_ of 0 means that no size was ever set, which flush
    // checks.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    for (auto& buffer : buffers_) {
        if (buffer->busy) retired_.push_back(std::move(buffer));
    }
    buffers_.clear();
    // The viewport's destination is the surface's size, so it must be sent again after a resize
    // even at an unchanged scale.
    scaleChanged_ = true;
    markAllDirty();
}

void ShmBuffers::setScale(double factor, bool throughViewport) {
    if (factor == scale_.factor() && throughViewport == throughViewport_) return;
    scale_ = cairo_backend::PixelScale(factor);
    // Without a viewporter the buffer scale is used, whatever was asked for.
    throughViewport_ = throughViewport && connection_.viewporter() != nullptr;
    for (auto& buffer : buffers_) {
        if (buffer->busy) retired_.push_back(std::move(buffer));
    }
    buffers_.clear();
    scaleChanged_ = true;
    markAllDirty();
}

void ShmBuffers::leaveSurface() {
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
    viewport_ = nullptr;
    scaleChanged_ = true;
}

void ShmBuffers::setOrigin(int x, int y) {
    if (x == originX_ && y == originY_) return;
    originX_ = x;
    originY_ = y;
    markAllDirty();
}

void ShmBuffers::markDirty(const forms::PixelRect& rect) {
    // Dirt is kept from the surface's corner: with the origin at (100, 50), a window rectangle at
    // (90, 60) starts at (-10, 10) before clipping.
    forms::PixelRect own{rect.x - originX_, rect.y - originY_, rect.width, rect.height};
    dirty_ = forms::united(dirty_, clipped(own, width_, height_));
}

// The device pixels the surface spans where its top-left stands in the
// window: from the window's device edge there to the one at its far side,
// as the compositor rounds the edges of a surface it places at a
// fractional scale, so that each buffer pixel lands on one device pixel.
int ShmBuffers::deviceWidth() const { return scale_.edge(originX_ + width_) - scale_.edge(originX_); }
int ShmBuffers::deviceHeight() const { return scale_.edge(originY_ + height_) - scale_.edge(originY_); }

ShmBuffers::Buffer* ShmBuffers::freeBuffer() {
    std::erase_if(retired_, [](const auto& buffer) { return !buffer->busy; });
    // A move to another fractional place may span one device pixel more or less.
    for (auto& buffer : buffers_) {
        if (buffer->width != deviceWidth() || buffer->height != deviceHeight()) {
            if (buffer->busy) retired_.push_back(std::move(buffer));
            buffer.reset();
        }
    }
    std::erase(buffers_, nullptr);
    for (auto& buffer : buffers_) {
        if (!buffer->busy) return buffer.get();
    }
    if (buffers_.size() >= kBuffers) return nullptr;
    buffers_.push_back(
        std::make_unique<Buffer>(connection_.shm(), width_, height_, deviceWidth(), deviceHeight(), scale_));
    return buffers_.back().get();
}

bool ShmBuffers::flush(wl_surface* surface, const PaintFn& paint) {
    if (dirty_.empty() || width_ == 0) return true;
    Buffer* target = freeBuffer();
    if (target == nullptr) return false;
    forms::PixelRect repaint = clipped(forms::united(dirty_, target->stale), width_, height_);
    target->painter->setOrigin(-scale_.edge(originX_), -scale_.edge(originY_));
    paint(*target->painter, {repaint.x + originX_, repaint.y + originY_, repaint.width, repaint.height});
    for (auto& other : buffers_) {
        if (other.get() != target) other->stale = forms::united(other->stale, dirty_);
    }
    target->stale = {};
    if (scaleChanged_) {
        scaleChanged_ = false;
        showAtScale(surface);
    }
    forms::PixelRect damage = scale_.rect({dirty_.x + originX_, dirty_.y + originY_, dirty_.width, dirty_.height});
    wl_surface_attach(surface, target->buffer, 0, 0);
    wl_surface_damage_buffer(surface, damage.x - scale_.edge(originX_), damage.y - scale_.edge(originY_),
                             damage.width, damage.height);
    wl_surface_commit(surface);
    target->busy = true;
    dirty_ = {};
    return true;
}

// A whole scale is the surface's buffer scale; a fractional one is the
// viewport's stretch of the buffer onto the surface's size.
void ShmBuffers::showAtScale(wl_surface* surface) {
    if (throughViewport_) {
        // A surface may have only one viewport, so it is made once and kept; flush must therefore
        // be given the same surface every time.
        if (viewport_ == nullptr) viewport_ = wp_viewporter_get_viewport(connection_.viewporter(), surface);
        wl_surface_set_buffer_scale(surface, 1);
        wp_viewport_set_destination(viewport_, width_, height_);
        return;
    }
    // A destination of -1 x -1 unsets it, so that the buffer scale alone decides the surface's
    // size again.
    if (viewport_ != nullptr) wp_viewport_set_destination(viewport_, -1, -1);
    wl_surface_set_buffer_scale(surface, static_cast<std::int32_t>(scale_.factor()));
}

}  // namespace kestavo::wayland
