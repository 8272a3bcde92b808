#include "platform/x11/x11_desktop_services.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

namespace kestavo::x11 {

X11DesktopServices::X11DesktopServices(Connection& connection)
    : connection_(connection), display_(connection.display()) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    confineWindow_ = XCreateWindow(display_, connection.root(), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                   CWOverrideRedirect, &attributes);
    // At the bottom of the stack it never takes input from anyone.
    XLowerWindow(display_, confineWindow_);
    XSelectInput(display_, connection.root(), SubstructureNotifyMask);
}

X11DesktopServices::~X11DesktopServices() {
    removeBarriers();
    XDestroyWindow(display_, confineWindow_);
}

void X11DesktopServices::keepAbove(Window owned) {
    owned_ = owned;
    if (owned_ != None) raise();
}

bool X11DesktopServices::ours(Window window) const {
    return window == form_ || window == confineWindow_ || (owned_ != None && window == owned_);
}

bool X11DesktopServices::coversPrimary(const ClipRect& rect) const {
    const forms::PixelRect& primary = connection_.primary();
    return rect.left <= 0 && rect.top <= 0 && rect.right >= primary.width && rect.bottom >= primary.height;
}

void X11DesktopServices::ClipCursor(const ClipRect* rect) {
    // The screen saver flag is set only at the lock; its keyboard grab,
    // if it failed then, is retried with every tick's confinement.
    if (screenSaver_ && !keyboardHeld_) ensureKeyboard();
    if (rect == nullptr) {
        releasePointer();
        removeBarriers();
        return;
    }
    if (coversPrimary(*rect)) {
        releasePointer();
        placeBarriers();
        return;
    }
    removeBarriers();
    confine(*rect);
}

void X11DesktopServices::confine(const ClipRect& rect) {
    if (!confineMapped_ || !(rect == confineRect_)) {
        const forms::PixelRect& primary = connection_.primary();
        int width = std::max(1, rect.right - rect.left);
        int height = std::max(1, rect.bottom - rect.top);
        // Moving the confining window while the grab holds moves the
        // confinement with it; the server keeps the pointer inside.
        XMoveResizeWindow(display_, confineWindow_, primary.x + rect.left, primary.y + rect.top,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        XMapWindow(display_, confineWindow_);
        confineRect_ = rect;
        confineMapped_ = true;
        if (pointerHeld_) XFlush(display_);
    }
    if (pointerHeld_ || form_ == None) return;
    int status = XGrabPointer(display_, form_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, confineWindow_, None, CurrentTime);
    pointerHeld_ = status == GrabSuccess;
}

void X11DesktopServices::releasePointer() {
    if (!pointerHeld_ && !confineMapped_) return;
    if (pointerHeld_) XUngrabPointer(display_, CurrentTime);
    if (confineMapped_) XUnmapWindow(display_, confineWindow_);
    XFlush(display_);
    pointerHeld_ = false;
    confineMapped_ = false;
}

// With several monitors the pointer stays on the primary one without a
// grab, so other programs keep their mouse: barriers on each inner edge.
void X11DesktopServices::placeBarriers() {
    const forms::PixelRect& p = connection_.primary();
    bool inner = p.x > 0 || p.y > 0 || p.right() < connection_.rootWidth() || p.bottom() < connection_.rootHeight();
    if (!barriers_.empty() || !inner) return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XFixesQueryExtension(display_, &eventBase, &errorBase)) return;
    XFixesQueryVersion(display_, &major, &minor);
    if (major < 5) return;
    Window root = connection_.root();
    auto add = [&](int x1, int y1, int x2, int y2) {
        barriers_.push_back(XFixesCreatePointerBarrier(display_, root, x1, y1, x2, y2, 0, 0, nullptr));
    };
    if (p.x > 0) add(p.x, p.y, p.x, p.bottom());
    if (p.right() < connection_.rootWidth()) add(p.right(), p.y, p.right(), p.bottom());
    if (p.y > 0) add(p.x, p.y, p.right(), p.y);
    if (p.bottom() < connection_.rootHeight()) add(p.x, p.bottom(), p.right(), p.bottom());
    XFlush(display_);
}

void X11DesktopServices::removeBarriers() {
    if (barriers_.empty()) return;
    for (PointerBarrier barrier : barriers_) XFixesDestroyPointerBarrier(display_, barrier);
    barriers_.clear();
    XFlush(display_);
}

void X11DesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t,
                                      std::int32_t, std::int32_t, std::int32_t, std::uint32_t) {
    if (hWndInsertAfter != HWND_TOPMOST || hWnd == 0) return;
    if (form_ == None) form_ = static_cast<Window>(hWnd);
    if (!aboveStateSet_) {
        // Where a window manager runs and manages the window, it keeps
        // it above the others too.
        Atom above = connection_.atoms().netWmStateAbove;
        XChangeProperty(display_, form_, connection_.atoms().netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
        aboveStateSet_ = true;
    }
    if (topmost_) return;
    topmost_ = true;
    raise();
}

void X11DesktopServices::raise() {
    if (form_ == None) return;
    XRaiseWindow(display_, form_);
    if (owned_ != None) XRaiseWindow(display_, owned_);
    XFlush(display_);
}

bool X11DesktopServices::observe(const XEvent& event, std::int64_t nowMs) {
    Window parent = None;
    Window window = None;
    switch (event.type) {
    case MapNotify:
        parent = event.xmap.event;
        window = event.xmap.window;
        break;
    case ConfigureNotify:
        parent = event.xconfigure.event;
        window = event.xconfigure.window;
        break;
    case CirculateNotify:
        parent = event.xcirculate.event;
        window = event.xcirculate.window;
        break;
    default:
        return event.xany.window == connection_.root();
    }
    if (parent != connection_.root()) return false;
    // Something of someone else's may now lie above: back on top at once,
    // or as soon as the rate limit allows.
    if (topmost_ && !ours(window)) {
        raisePending_ = true;
        serveRaise(nowMs);
    }
    return true;
}

std::optional<std::int64_t> X11DesktopServices::raiseDeadline() const {
    if (!raisePending_) return std::nullopt;
    return lastRaiseMs_ + kRaiseIntervalMs;
}

void X11DesktopServices::serveRaise(std::int64_t nowMs) {
    if (!raisePending_ || nowMs < lastRaiseMs_ + kRaiseIntervalMs) return;
    raisePending_ = false;
    lastRaiseMs_ = nowMs;
    raise();
}

void X11DesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                               std::uint32_t) {
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return;
    if (pvParam != nullptr) {
        std::int32_t previous = screenSaver_ ? 1 : 0;
        std::memcpy(pvParam, &previous, sizeof previous);
    }
    screenSaver_ = uiParam != 0;
    if (screenSaver_) {
        ensureKeyboard();
    } else if (keyboardHeld_) {
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
        keyboardHeld_ = false;
    }
}

void X11DesktopServices::ensureKeyboard() {
    if (keyboardHeld_ || form_ == None) return;
    keyboardHeld_ = XGrabKeyboard(display_, form_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

}  // namespace kestavo::x11
