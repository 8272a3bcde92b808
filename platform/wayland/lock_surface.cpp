#include "platform/wayland/lock_surface.h"

#include "ext-session-lock-v1-client-protocol.h"

namespace kestavo::wayland {
namespace {

void onConfigure(void* data, ext_session_lock_surface_v1*, std::uint32_t serial, std::uint32_t width,
                 std::uint32_t height) {
    static_cast<LockSurface*>(data)->configure(serial, width, height);
}

const ext_session_lock_surface_v1_listener kListener = {
    .configure = onConfigure,
};

}  // namespace

LockSurface::LockSurface(Connection& connection, ext_session_lock_v1* lock, const Output& output,
                         forms::Color background)
    : connection_(connection),
      outputName_(output.name()),
      background_(background),
      surface_(wl_compositor_create_surface(connection.compositor())),
      lockSurface_(ext_session_lock_v1_get_lock_surface(lock, surface_, output.output())),
      scale_(connection, surface_) {
    ext_session_lock_surface_v1_add_listener(lockSurface_, &kListener, this);
    // The backdrop needs both globals: the viewporter to stretch and the subcompositor to stack.
    if (connection.viewporter() != nullptr && connection.subcompositor() != nullptr) {
        backdrop_ = std::make_unique<Backdrop>(connection, surface_, background);
    } else {
        buffers_ = std::make_unique<ShmBuffers>(connection);
    }
    scale_.onChanged = [this] { applyScale(); };
    scale_.followOutput(&output);
    applyScale();
}

void LockSurface::applyScale() {
    if (backdrop_ != nullptr) {
        backdrop_->setScale(scale_);
    } else {
        buffers_->setScale(scale_.factor(), scale_.fractional());
    }
}

// The backdrop was built on surface_, so it goes before it, as does the lock role object.
LockSurface::~LockSurface() {
    backdrop_.reset();
    ext_session_lock_surface_v1_destroy(lockSurface_);
    wl_surface_destroy(surface_);
}

void LockSurface::showWindow(const forms::PixelRect& content, SurfacePoint windowOrigin) {
    content_ = content;
    windowOrigin_ = windowOrigin;
    if (backdrop_ != nullptr) {
        backdrop_->setContent(content, windowOrigin);
    } else {
        // The origin is the output's top-left in window coordinates: a window standing at (300,
        // 200) gives (-300, -200).
        buffers_->setOrigin(-windowOrigin.x, -windowOrigin.y);
    }
}

void LockSurface::markDirty(const forms::PixelRect& windowRect) {
    if (backdrop_ != nullptr) {
        backdrop_->markDirty(windowRect);
    } else {
        buffers_->markDirty(windowRect);
    }
}

void LockSurface::configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    // A later configure overwrites an unserved one, since acknowledging the newest serial is
    // enough.
    pendingSerial_ = serial;
    configurePending_ = true;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
}

void LockSurface::flushPaint(const ShmBuffers::PaintFn& paint) {
    if (configurePending_) {
        configurePending_ = false;
        ext_session_lock_surface_v1_ack_configure(lockSurface_, pendingSerial_);
        if (backdrop_ != nullptr) {
            backdrop_->resize(width_, height_);
        } else {
            buffers_->resize(width_, height_);
            buffers_->markAllDirty();
        }
        painted_ = false;
    }
    if (width_ == 0 || height_ == 0) {
        // Not sized yet, as the compositor is still locking: the form's
        // part is painted meanwhile, and shows with the first commit.
        if (backdrop_ != nullptr) backdrop_->paintAhead(paint);
        return;
    }
    if (backdrop_ != nullptr) {
        backdrop_->flush(paint);
        painted_ = true;
        return;
    }
    // Outside the window the output shows the window's grey.
    bool flushed = buffers_->flush(surface_, [&](forms::Painter& painter, const forms::PixelRect& rect) {
        painter.fillRect(rect, background_);
        if (!content_.empty()) paint(painter, rect);
    });
    painted_ = painted_ || flushed;
}

}  // namespace kestavo::wayland
