#include "platform/x11/kept_window.h"

#include <X11/extensions/shape.h>

namespace kestavo::x11 {
namespace {

// The window a structure event is about, which is not the one it is
// reported to when it comes from SubstructureNotify.
Window subjectOf(const XEvent& event) {
    switch (event.type) {
    case ConfigureNotify: return event.xconfigure.window;
    case MapNotify: return event.xmap.window;
    case UnmapNotify: return event.xunmap.window;
    case ReparentNotify: return event.xreparent.window;
    case DestroyNotify: return event.xdestroywindow.window;
    default: return event.xany.window;
    }
}

}  // namespace

KeptWindow::KeptWindow(Display* display, int shapeEventBase) : display_(display), shapeEventBase_(shapeEventBase) {}

void KeptWindow::keep(Window window, Window parent, const forms::PixelRect& rect, long eventMask, bool inputOnly) {
    window_ = window;
    inputOnly_ = inputOnly;
    parent_ = parent;
    rect_ = rect;
    background_.reset();
    wantMapped_ = mapped_ = awaitingMap_ = destroyed_ = false;
    placeLost_ = parentLost_ = attributesLost_ = boundingLost_ = inputLost_ = false;
    raiseOnMap_ = false;
    keepInputShape_ = true;
    placeSerial_ = mapSerial_ = NextRequest(display_);
    XSelectInput(display_, window_, eventMask | StructureNotifyMask);
    if (shapeEventBase_ >= 0) XShapeSelectInput(display_, window_, ShapeNotifyMask);
}

void KeptWindow::forget() {
    window_ = None;
    destroyed_ = false;
    mapped_ = wantMapped_ = false;
}

void KeptWindow::place(const forms::PixelRect& rect) {
    if (rect == rect_) return;
    // The server fills a resized window with its background: say it first.
    if (rect.width != rect_.width || rect.height != rect_.height) attributesLost_ = true;
    rect_ = rect;
    placeLost_ = true;
}

void KeptWindow::reparent(Window parent) {
    if (parent == parent_) return;
    parent_ = parent;
    parentLost_ = true;
}

void KeptWindow::setBackground(unsigned long pixel) {
    if (background_ == pixel) return;
    background_ = pixel;
    attributesLost_ = true;
}

void KeptWindow::show() { wantMapped_ = true; }

void KeptWindow::learnMapState() {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window_, &attributes)) return;
    mapped_ = attributes.map_state != IsUnmapped;
    if (mapped_ && !attributes.override_redirect) attributesLost_ = true;
}

void KeptWindow::hide() { wantMapped_ = false; }

bool KeptWindow::observe(const XEvent& event) {
    if (window_ == None) return false;
    if (shapeEventBase_ >= 0 && event.type == shapeEventBase_ + ShapeNotify) {
        if (reinterpret_cast<const XShapeEvent&>(event).window != window_) return false;
        shaped(event);
        return true;
    }
    // Structure events of the window itself; its parent's copies are the
    // parent's to read, and its children's the owner's.
    if (event.xany.window != window_ || subjectOf(event) != window_) return false;
    switch (event.type) {
    case ConfigureNotify:
        configured(event.xconfigure);
        break;
    case MapNotify:
        if (event.xmap.serial < mapSerial_) break;
        mapped_ = true;
        awaitingMap_ = false;
        if (!event.xmap.override_redirect) attributesLost_ = true;
        break;
    case UnmapNotify:
        if (event.xunmap.serial >= mapSerial_) mapped_ = false;
        break;
    case ReparentNotify:
        if (event.xreparent.serial >= placeSerial_ && event.xreparent.parent != parent_) parentLost_ = true;
        break;
    case DestroyNotify:
        destroyed_ = true;
        mapped_ = false;
        break;
    default:
        return false;
    }
    return true;
}

// Only a configure made after our last request can be someone else's.
void KeptWindow::configured(const XConfigureEvent& event) {
    if (event.serial < placeSerial_) return;
    if (event.x != rect_.x || event.y != rect_.y || event.width != rect_.width || event.height != rect_.height ||
        event.border_width != 0) {
        placeLost_ = true;
    }
    if (!event.override_redirect) attributesLost_ = true;
}

// Our own reset reports an unshaped window; any shape set is someone else's.
void KeptWindow::shaped(const XEvent& event) {
    const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
    if (!shape.shaped) return;
    if (shape.kind == ShapeBounding) boundingLost_ = true;
    if (shape.kind == ShapeInput && keepInputShape_) inputLost_ = true;
}

bool KeptWindow::enforce() {
    if (window_ == None || destroyed_) return false;
    // A map on its way shows in a MapNotify; one that the server has made
    // without one was swallowed by a window manager, and is made again.
    bool mapInFlight = awaitingMap_ && (LastKnownRequestProcessed(display_) < mapSerial_ || mapNotifyQueued());
    bool map = wantMapped_ && !mapped_ && !mapInFlight;
    bool unmap = !wantMapped_ && mapped_;
    if (!(parentLost_ || attributesLost_ || placeLost_ || boundingLost_ || inputLost_ || map || unmap)) {
        return wantMapped_ == mapped_;
    }
    ++sends_;
    restore();
    if (map) {
        mapSerial_ = NextRequest(display_);
        if (raiseOnMap_) {
            XMapRaised(display_, window_);
        } else {
            XMapWindow(display_, window_);
        }
        awaitingMap_ = true;
    }
    if (unmap) {
        mapSerial_ = NextRequest(display_);
        XUnmapWindow(display_, window_);
        mapped_ = awaitingMap_ = false;
    }
    return wantMapped_ == mapped_;
}

// The MapNotify may wait in Xlib's queue, read with a later reply: the
// queue is searched without taking anything from it.
bool KeptWindow::mapNotifyQueued() const {
    struct Search {
        Window window;
        bool found;
    } search{window_, false};
    XEvent unused;
    XCheckIfEvent(
        display_, &unused,
        [](Display*, XEvent* event, XPointer arg) -> Bool {
            auto* s = reinterpret_cast<Search*>(arg);
            if (event->type == MapNotify && event->xmap.window == s->window) s->found = true;
            return False;
        },
        reinterpret_cast<XPointer>(&search));
    return search.found;
}

void KeptWindow::restore() {
    // Override-redirect before anything that may map the window: a window
    // manager could otherwise take it.
    if (parentLost_ || attributesLost_ || (wantMapped_ && !mapped_)) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        unsigned long mask = CWOverrideRedirect;
        if (background_) {
            attributes.background_pixel = *background_;
            mask |= CWBackPixel;
        }
        XChangeWindowAttributes(display_, window_, mask, &attributes);
        attributesLost_ = false;
    }
    if (parentLost_) {
        placeSerial_ = NextRequest(display_);
        XReparentWindow(display_, window_, parent_, rect_.x, rect_.y);
        parentLost_ = false;
        placeLost_ = true;
    }
    if (placeLost_) {
        placeSerial_ = NextRequest(display_);
        XWindowChanges changes{};
        changes.x = rect_.x;
        changes.y = rect_.y;
        changes.width = rect_.width;
        changes.height = rect_.height;
        changes.border_width = 0;
        // An InputOnly window has no border to set.
        unsigned mask = CWX | CWY | CWWidth | CWHeight | (inputOnly_ ? 0u : unsigned{CWBorderWidth});
        XConfigureWindow(display_, window_, mask, &changes);
        placeLost_ = false;
    }
    if (boundingLost_) XShapeCombineMask(display_, window_, ShapeBounding, 0, 0, None, ShapeSet);
    if (inputLost_) XShapeCombineMask(display_, window_, ShapeInput, 0, 0, None, ShapeSet);
    boundingLost_ = inputLost_ = false;
}

}  // namespace kestavo::x11
