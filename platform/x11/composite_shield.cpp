#include "platform/x11/composite_shield.h"

#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

namespace kestavo::x11 {

CompositeShield::CompositeShield(Connection& connection)
    : connection_(connection),
      display_(connection.display()),
      overlay_(connection.display(), connection.shapeEventBase()),
      shield_(connection.display(), connection.shapeEventBase()),
      children_(connection.display()) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 3;
    // The overlay window came with version 0.3.
    available_ = XCompositeQueryExtension(display_, &event, &error) &&
                 XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 3);
}

CompositeShield::~CompositeShield() { destroy(); }

void CompositeShield::raise(unsigned long pixel) {
    if (!available_) return;
    pixel_ = pixel;
    wanted_ = true;
    if (shield_.window() == None) {
        create();
        return;
    }
    forms::PixelRect root{0, 0, connection_.rootWidth(), connection_.rootHeight()};
    overlay_.place(root);
    shield_.place(root);
    shield_.setBackground(pixel);
}

void CompositeShield::lower() {
    wanted_ = false;
    destroy();
}

void CompositeShield::create() {
    Window root = connection_.root();
    forms::PixelRect rect{0, 0, connection_.rootWidth(), connection_.rootHeight()};
    Window overlay = XCompositeGetOverlayWindow(display_, root);
    overlay_.keep(overlay, root, rect, SubstructureNotifyMask);
    // The server maps the overlay window when it makes it, and mapping a
    // mapped window brings no MapNotify to wait for.
    overlay_.learnMapState();
    overlay_.leaveInputShape();
    overlay_.show();
    // Whoever shaped it before (a compositor may hide it so) would cut the
    // shield too.
    XShapeCombineMask(display_, overlay, ShapeBounding, 0, 0, None, ShapeSet);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel_;
    Window shield = XCreateWindow(display_, overlay, 0, 0, static_cast<unsigned>(rect.width),
                                  static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display_, shield, "kestavo shield");
    shield_.keep(shield, overlay, rect, ExposureMask | SubstructureNotifyMask);
    shield_.setBackground(pixel_);
    shield_.show();
    children_.watch(shield);
    restack_ = true;
    ++generation_;
}

void CompositeShield::destroy() {
    if (shield_.window() == None) return;
    if (!shield_.destroyed()) XDestroyWindow(display_, shield_.window());
    if (!overlay_.destroyed()) {
        XSelectInput(display_, overlay_.window(), NoEventMask);
        XCompositeReleaseOverlayWindow(display_, connection_.root());
    }
    shield_.forget();
    overlay_.forget();
    children_.watch(None);
}

void CompositeShield::observe(const XEvent& event) {
    if (overlay_.observe(event) && event.type == ConfigureNotify) restack_ = true;
    shield_.observe(event);
    children_.observe(event);
    // Another window in the overlay window mapped or restacked: it may lie
    // above the shield.
    if (overlay_.window() == None || (event.type != MapNotify && event.type != ConfigureNotify)) return;
    Window parent = event.type == MapNotify ? event.xmap.event : event.xconfigure.event;
    Window child = event.type == MapNotify ? event.xmap.window : event.xconfigure.window;
    if (parent == overlay_.window() && child != overlay_.window() && child != shield_.window()) raiseShield_ = true;
}

// The server lists the overlay window among the root's children only while
// another window lies above it.
bool CompositeShield::overlayOnTop() const {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, connection_.root(), &rootReturn, &parent, &children, &count)) return false;
    bool listed = false;
    for (unsigned i = 0; i < count; ++i) listed = listed || children[i] == overlay_.window();
    if (children != nullptr) XFree(children);
    return !listed;
}

bool CompositeShield::enforce() {
    if (!wanted_) return true;
    // Another client destroyed the overlay window, and the shield with it,
    // or the shield alone: both are made anew.
    if (overlay_.destroyed() || shield_.destroyed()) {
        destroy();
        create();
    }
    bool holds = overlay_.enforce();
    if (restack_) {
        restack_ = false;
        if (!overlayOnTop()) XRaiseWindow(display_, overlay_.window());
    }
    if (raiseShield_) {
        raiseShield_ = false;
        XRaiseWindow(display_, shield_.window());
    }
    holds = children_.enforce() && holds;
    return shield_.enforce() && holds;
}

}  // namespace kestavo::x11
