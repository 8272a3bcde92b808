#include "platform/wayland/held_pointer.h"

#include <algorithm>

namespace kestavo::wayland {
namespace {

// A frame of a 60 Hz display, rounded down.
constexpr std::int64_t kCursorFrameMs = 16;

}  // namespace

HeldPointer::HeldPointer(Connection& connection, Seats& seats) : connection_(connection), seats_(seats) {}

HeldPointer::~HeldPointer() { release(); }

void HeldPointer::hold(wl_surface* surface, SurfacePoint origin, const ClipRect& rect) {
    origin_ = origin;
    rect_ = rect;
    if (parent_ != surface) {
        release();
        parent_ = surface;
        // It starts where the real pointer is, if over the surface.
        x_ = (rect.left + rect.right) / 2.0;
        y_ = (rect.top + rect.bottom) / 2.0;
        seats_.hideCursor(true);
        double x = 0;
        double y = 0;
        if (seats_.pointerOn(surface, x, y)) entered(x, y);
    }
    keepInside();
    placeCursor();
}

bool HeldPointer::entered(double x, double y) {
    // Once the cursor is shown, later enters must not move it: relative motion alone does.
    if (parent_ == nullptr || shown_) return false;
    x_ = origin_.x + x;
    y_ = origin_.y + y;
    show();
    return true;
}

// The arrow's surface, made the surface's subsurface.
void HeldPointer::show() {
    shown_ = true;
    keepInside();
    if (!seats_.arrow().ready() || connection_.subcompositor() == nullptr) return;
    subsurface_ = wl_subcompositor_get_subsurface(connection_.subcompositor(), seats_.arrow().forDrawing(), parent_);
    wl_subsurface_set_desync(subsurface_);
    wl_surface_commit(seats_.arrow().forDrawing());
    placeCursor();
}

void HeldPointer::release() {
    if (parent_ == nullptr) return;
    if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
    subsurface_ = nullptr;
    shown_ = false;
    moved_ = false;
    wl_surface_commit(parent_);
    parent_ = nullptr;
    seats_.hideCursor(false);
}

void HeldPointer::move(double dx, double dy) {
    if (parent_ == nullptr) return;
    x_ += dx;
    y_ += dy;
    keepInside();
    moved_ = true;
}

std::optional<std::int64_t> HeldPointer::showDeadline() const {
    if (parent_ == nullptr || !moved_) return std::nullopt;
    return shownAt_ + kCursorFrameMs;
}

void HeldPointer::showMoves(std::int64_t nowMs) {
    if (parent_ == nullptr || !moved_ || nowMs < shownAt_ + kCursorFrameMs) return;
    moved_ = false;
    shownAt_ = nowMs;
    if (!shown_) show();
    placeCursor();
}

// As ClipCursor does: right and bottom lie just outside.
void HeldPointer::keepInside() {
    // Edges 100 and 300 keep x within 100 to 299. For an empty rectangle max() holds the upper
    // bound at the lower one, as std::clamp requires.
    x_ = std::clamp(x_, static_cast<double>(rect_.left), static_cast<double>(std::max(rect_.left, rect_.right - 1)));
    y_ = std::clamp(y_, static_cast<double>(rect_.top), static_cast<double>(std::max(rect_.top, rect_.bottom - 1)));
}

// A subsurface's position comes with its parent's next commit.
void HeldPointer::placeCursor() {
    if (subsurface_ == nullptr) return;
    const CursorArrow& arrow = seats_.arrow();
    wl_subsurface_set_position(subsurface_, static_cast<int>(x_) - origin_.x - arrow.hotspotX(),
                               static_cast<int>(y_) - origin_.y - arrow.hotspotY());
    wl_surface_commit(parent_);
}

}  // namespace kestavo::wayland
