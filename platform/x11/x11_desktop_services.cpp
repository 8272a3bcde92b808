#include "platform/x11/x11_desktop_services.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/report/report.h"
#include "platform/x11/input_hold.h"

namespace kestavo::x11 {
namespace {

// Boxes of other Kestavos at once, the newest kept: a client that sends
// many notices keeps no list growing.
constexpr std::size_t kMostLetAbove = 8;

}  // namespace

X11DesktopServices::X11DesktopServices(Connection& connection, const forms::Clock& clock)
    : connection_(connection),
      display_(connection.display()),
      clock_(clock),
      pointer_(connection.display(), connection.root(), connection.shapeEventBase()),
      devices_(connection.display(), connection.root()),
      keymap_(connection.display()) {
    stacking_.reset(display_, connection.root());
}

void X11DesktopServices::keepAbove(Window owned) {
    owned_ = owned;
    if (owned_ != None) raise();
}

void X11DesktopServices::keepTip(Window tip) {
    tip_ = tip;
    if (tip_ != None) raise();
}

void X11DesktopServices::keepBelow(Window cover) {
    cover_ = cover;
    if (cover_ != None) raise();
}

// The whole primary screen ends the confinement: with several monitors the
// pointer is then free to reach them all. But a panel can be as large as a
// tiny primary monitor that any client may set, and its rectangle is then
// the whole screen too: so that rectangle waits for what the lock does
// next. The release clears the screen-saver flag right after, which lets
// the pointer go; a lock sets it, and a tick finds it set, and the pointer
// is confined like to any rectangle.
void X11DesktopServices::ClipCursor(const ClipRect* rect) {
    forms::PixelRect screen = connection_.logicalPrimary();
    clip_ = rect != nullptr ? *rect : ClipRect{0, 0, screen.width, screen.height};
    if (wholeScreen(*clip_)) {
        confinePending_ = true;
        return;
    }
    confine(*clip_);
    enforce();
}

bool X11DesktopServices::wholeScreen(const ClipRect& rect) const {
    forms::PixelRect screen = connection_.logicalPrimary();
    return rect.left == 0 && rect.top == 0 && rect.right == screen.width && rect.bottom == screen.height;
}

// The rectangle is in the panel's pixels, which the scale makes root pixels
// as it does the panel's own edges.
void X11DesktopServices::confine(const ClipRect& rect) {
    const forms::PixelRect& primary = connection_.primary();
    forms::PixelRect device =
        connection_.scale().rect({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    pointer_.confine({primary.x + device.x, primary.y + device.y, device.width, device.height});
}

void X11DesktopServices::primaryChanged() {
    if (clip_) confine(*clip_);
}

void X11DesktopServices::SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t,
                                      std::int32_t, std::int32_t, std::int32_t, std::uint32_t) {
    if (hWndInsertAfter != HWND_TOPMOST || hWnd == 0) return;
    // A window set by attach() takes precedence; the handle is used only while there is none.
    if (form_ == None) form_ = static_cast<Window>(hWnd);
    if (!aboveStateSet_) {
        // Where a window manager runs and manages the window, it keeps
        // it above the others too.
        Atom above = connection_.atoms().netWmStateAbove;
        XChangeProperty(display_, form_, connection_.atoms().netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
        aboveStateSet_ = true;
    }
    if (!topmost_) {
        topmost_ = true;
        raise();
    }
    enforce();
}

void X11DesktopServices::SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                               std::uint32_t) {
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return;
    storePreviousState(pvParam, screenSaver_);
    screenSaver_ = uiParam != 0;
    if (screenSaver_) {
        devices_.grab();
    } else {
        // The release's whole screen, held back while the flag was set.
        if (clip_ && wholeScreen(*clip_)) {
            clip_.reset();
            confinePending_ = false;
            pointer_.release();
        }
        if (keyboardHeld_) XUngrabKeyboard(display_, CurrentTime);
        keyboardHeld_ = false;
        devices_.release();
        keymap_.drop();
        // Before the window shrinks, which keeps the server busy a while.
        XFlush(display_);
    }
    enforce();
    // Once the grabs are on their way.
    if (screenSaver_ && !keymap_.taken()) keymap_.take();
}

// The pointer grab taken here is unconfined; the lock's confinement grabs
// again with its window at once.
bool X11DesktopServices::HoldInput(std::intptr_t, std::string& why) {
    InputHold hold = holdInput(display_, connection_.root(), clock_);
    if (hold.both()) {
        keyboardHeld_ = true;
        keyboardSerial_ = hold.keyboardSerial;
        return true;
    }
    why = hold.refusal();
    std::string line = why;
    for (char& c : line) {
        if (c == '\r') c = ' ';
    }
    report::warning(line);
    return false;
}

bool X11DesktopServices::enforce() {
    if (form_ == None) return true;
    if (confinePending_ && clip_ && screenSaver_) {
        confinePending_ = false;
        confine(*clip_);
    }
    raiseDeadline_.reset();
    if (topmost_ && !stacking_.onTop(stack(), [this](Window w) { return mayLieAbove(w); })) {
        std::int64_t now = clock_.nowMs();
        if (raiseBudget_.take(now)) {
            raise();
        } else {
            raiseDeadline_ = raiseBudget_.nextTokenMs();
        }
    }
    bool held = pointer_.enforce();
    if (screenSaver_ && !keyboardHeld_) grabKeyboard();
    held = devices_.enforce() && held && (!screenSaver_ || keyboardHeld_);
    return held;
}

// On the root, which is always viewable, so that nothing done to our
// windows can end the grab; with owner events our windows get their keys
// as usual, and those reported to the root are routed to the form.
void X11DesktopServices::grabKeyboard() {
    keyboardSerial_ = NextRequest(display_);
    keyboardHeld_ = XGrabKeyboard(display_, connection_.root(), True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                    GrabSuccess;
}

void X11DesktopServices::letAbove(Window box) {
    if (letAbove_.size() == kMostLetAbove) letAbove_.erase(letAbove_.begin());
    letAbove_.push_back(box);
}

// The confinement's own window never counts; another Kestavo's box only
// while nothing is locked.
bool X11DesktopServices::mayLieAbove(Window window) const {
    if (window == pointer_.window()) return true;
    return !screenSaver_ && std::find(letAbove_.begin(), letAbove_.end(), window) != letAbove_.end();
}

// Ours from the bottom: the screen cover, the form, the tip and the box
// above it.
std::vector<Window> X11DesktopServices::stack() const {
    std::vector<Window> windows;
    for (Window w : {cover_, form_, tip_, owned_}) {
        if (w != None) windows.push_back(w);
    }
    return windows;
}

void X11DesktopServices::raise() {
    if (form_ == None) return;
    for (Window w : stack()) {
        XRaiseWindow(display_, w);
        stacking_.raised(w);
    }
}

bool X11DesktopServices::observe(const XEvent& event) {
    pointer_.observe(event);
    bool rootEvent = event.xany.window == connection_.root();
    // The grab window hears of a keyboard grab's end: one we did not ask
    // for is the server's grab-breaking key (XKB's grab:break_actions),
    // which ends every grab, though only the keyboard's end shows. All are
    // taken again, the pointer's with its confinement too.
    if (rootEvent && event.type == FocusOut && event.xfocus.mode == NotifyUngrab &&
        event.xfocus.serial >= keyboardSerial_) {
        keyboardHeld_ = false;
        pointer_.lost();
        devices_.lost();
    }
    if (rootEvent) stacking_.apply(event);
    if (rootEvent && event.type == DestroyNotify) std::erase(letAbove_, event.xdestroywindow.window);
    return rootEvent;
}

}  // namespace kestavo::x11
