#include "platform/x11/root_cover.h"

namespace kestavo::x11 {

RootCover::RootCover(Connection& connection, X11DesktopServices& desktop)
    : connection_(connection),
      display_(connection.display()),
      desktop_(desktop),
      window_(connection.display(), connection.shapeEventBase()),
      children_(connection.display()) {}

RootCover::~RootCover() { destroy(); }

void RootCover::create() {
    forms::PixelRect root{0, 0, connection_.rootWidth(), connection_.rootHeight()};
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel_;
    Window window = XCreateWindow(display_, connection_.root(), 0, 0, static_cast<unsigned>(root.width),
                                  static_cast<unsigned>(root.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display_, window, "kestavo screen cover");
    window_.keep(window, connection_.root(), root, SubstructureNotifyMask);
    window_.setBackground(pixel_);
    window_.show();
    children_.watch(window);
}

void RootCover::destroy() {
    if (window_.window() == None) return;
    desktop_.keepBelow(None);
    if (!window_.destroyed()) XDestroyWindow(display_, window_.window());
    window_.forget();
    children_.watch(None);
}

void RootCover::cover(unsigned long pixel) {
    pixel_ = pixel;
    if (window_.window() == None) create();
    window_.setBackground(pixel);
    window_.place({0, 0, connection_.rootWidth(), connection_.rootHeight()});
}

void RootCover::uncover() { destroy(); }

void RootCover::observe(const XEvent& event) {
    window_.observe(event);
    children_.observe(event);
}

bool RootCover::enforce() {
    if (window_.window() == None) return true;
    // Destroyed by another client: a new one takes its place.
    if (window_.destroyed()) {
        window_.forget();
        desktop_.keepBelow(None);
        create();
    }
    unsigned sends = window_.sends();
    bool holds = children_.enforce();
    holds = window_.enforce() && holds;
    // Mapped again or new, it went on top: the form goes back above it.
    if (window_.sends() != sends) desktop_.keepBelow(window_.window());
    return holds;
}

}  // namespace kestavo::x11
