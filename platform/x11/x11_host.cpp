#include "platform/x11/x11_host.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/twips.h"
#include "platform/forms/events.h"
#include "platform/forms/painted_area.h"
#include "platform/report/report.h"
#include "platform/x11/event_loop.h"
#include "platform/x11/input_map.h"
#include "platform/x11/input_method.h"
#include "platform/x11/message_box.h"

namespace kestavo::x11 {
namespace {

// SubstructureNotify tells of windows that other clients map inside ours.
constexpr long kEventMask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | LeaveWindowMask | StructureNotifyMask | SubstructureNotifyMask |
                            FocusChangeMask;

Window createWindow(const Connection& connection) {
    Display* display = connection.display();
    int screen = connection.screen();
    // The window copies its depth and visual from the root, so an unsuitable screen is refused
    // before anything is created.
    if (DefaultDepth(display, screen) != 24) throw std::runtime_error("the X screen must have a 24-bit visual");
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // With no background the server leaves exposed areas as they are instead of filling them, so
    // no blank flash comes before the buffer is copied.
    attributes.background_pixmap = None;
    attributes.event_mask = kEventMask;
    // Where the server keeps what another window covered, getting back on
    // top costs no repaint.
    attributes.backing_store = WhenMapped;
    const forms::PixelRect& primary = connection.primary();
    // X rejects a window of zero size, so it starts at 1 by 1; applyGeometry() gives it the form's
    // real size.
    return XCreateWindow(display, connection.root(), primary.x, primary.y, 1, 1, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask | CWBackingStore, &attributes);
}

}  // namespace

// Root pixels from the window's origin, as the form's twips.
float X11Host::twips(int rootPixels) const { return pixelsToTwips(rootPixels / connection_.scale().factor()); }

X11Host::X11Host(Connection& connection, forms::Application& app, X11DesktopServices& desktop, EventLoop& loop)
    : connection_(connection),
      display_(connection.display()),
      app_(app),
      desktop_(desktop),
      loop_(loop),
      window_(createWindow(connection)),
      kept_(display_, connection.shapeEventBase()),
      children_(display_),
      covers_(connection, desktop),
      buffer_(display_, window_, connection.scale()) {
    const forms::PixelRect& primary = connection.primary();
    placed_ = {primary.x, primary.y, 1, 1};
    kept_.keep(window_, connection.root(), placed_, kEventMask);
    kept_.mapRaised();
    children_.watch(window_);
    desktop_.attach(window_);
    Atom protocols[] = {connection_.atoms().wmDeleteWindow};
    XSetWMProtocols(display_, window_, protocols, 1);
}

X11Host::~X11Host() {
    tip_.reset();
    inputMethod_.reset();
    XDestroyWindow(display_, window_);
}

// Opening the input method reads the locale's compose table, and the
// first Chinese text loads its face: both wait until the panel is on
// screen, and are done before the first key.
void X11Host::firstPaintShown() {
    firstPainted_ = true;
    inputMethod_ = std::make_unique<InputMethod>(display_, window_);
    app_.firstPaintShown();
}

// The window follows the form when the event that moved it is over, so a
// handler's grabs reach the server before the costly restacking of a
// window the size of the screen, and Left then Top make one move.
void X11Host::windowGeometryChanged() { geometryPending_ = true; }

void X11Host::applyGeometry() {
    if (!geometryPending_) return;
    geometryPending_ = false;
    const forms::Form* form = app_.form();
    if (form == nullptr) return;
    // At a scale the window is the form's size made root pixels, at its
    // place made root pixels, as a compositor shows a scaled surface; a form
    // over the whole screen stands exactly on the primary monitor.
    const forms::PixelRect& primary = connection_.primary();
    forms::PixelRect r = primary;
    if (!app_.formCoversScreen()) {
        const cairo_backend::PixelScale& scale = connection_.scale();
        forms::PixelRect own = form->screenPixelRect();
        r = {primary.x + scale.edge(own.x), primary.y + scale.edge(own.y), std::max(1, scale.edge(own.width)),
             std::max(1, scale.edge(own.height))};
    }
    if (r == placed_) return;
    unsigned long background = pixelOf(form->BackColor());
    kept_.setBackground(background);
    buffer_.setBackground(form->BackColor());
    bool resized = r.width != kept_.rect().width || r.height != kept_.rect().height;
    placed_ = r;
    kept_.place(r);
    kept_.enforce();
    buffer_.resize(r.width, r.height);
    covers_.update(r == connection_.primary(), background);
    followShield();
    bool shielded = buffer_.target() != window_;
    if (shielded && (r.x != buffer_.originX() || r.y != buffer_.originY())) buffer_.retarget(buffer_.target(), r.x, r.y);
    // Resized, the window forgets what it showed and shows its background.
    if (resized && buffer_.target() == window_) buffer_.cleared();
}

// While the shield is up the panel is painted there, at its place on the
// root; each new shield shows nothing of it yet.
void X11Host::followShield() {
    if (covers_.generation() == shieldGeneration_) return;
    shieldGeneration_ = covers_.generation();
    Window shield = covers_.shield();
    if (shield != None) {
        buffer_.retarget(shield, placed_.x, placed_.y);
    } else {
        buffer_.retarget(window_, 0, 0);
    }
    // A tip shows above the shield, or above the form once it is gone.
    if (tip_ != nullptr) showTooltip(&app_.tooltip());
}

bool X11Host::targetMapped() const { return buffer_.target() == window_ ? mapped_ : covers_.shieldMapped(); }

// The form is never hidden: whatever another client does to its window is
// undone at once, and to what covers the screen with it.
bool X11Host::enforce() {
    bool held = covers_.enforce();
    followShield();
    keepTip();
    if (kept_.destroyed()) return false;
    held = children_.enforce() && held;
    return kept_.enforce() && held;
}

void X11Host::showWindow() {
    setNames();
    setIcon();
    geometryPending_ = true;
    applyGeometry();
    kept_.show();
    kept_.enforce();
    XFlush(display_);
}

void X11Host::primaryChanged() {
    geometryPending_ = true;
    // An emptied rectangle cannot equal one whose sides are at least 1, so the next
    // applyGeometry() sends the position and size even if the numbers come out unchanged.
    placed_ = {};
}

void X11Host::setNames() {
    const forms::Form* form = app_.form();
    std::string title = form != nullptr && !form->Caption().empty() ? form->Caption() : app_.title();
    XStoreName(display_, window_, title.c_str());
    // The same title goes out a second time as UTF-8, for readers of the newer property. The
    // length is in bytes and leaves out the terminator.
    XChangeProperty(display_, window_, connection_.atoms().netWmName, connection_.atoms().utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XClassHint hint{const_cast<char*>("kestavo"), const_cast<char*>("Kestavo")};
    XSetClassHint(display_, window_, &hint);
    // So that xkill, xdotool and task tools find the process.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, connection_.atoms().netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    // Leaving out the last byte keeps a zero at the end of the array, so strlen stops even if a
    // long name was cut without a terminator.
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine{reinterpret_cast<unsigned char*>(host), XA_STRING, 8, std::strlen(host)};
        XSetWMClientMachine(display_, window_, &machine);
    }
}

// _NET_WM_ICON holds width, height, then straight (not premultiplied)
// ARGB pixels, one per long.
void X11Host::setIcon() {
    const forms::Form* form = app_.form();
    if (form == nullptr || !form->Icon() || form->Icon()->empty()) return;
    const forms::Picture& icon = *form->Icon();
    std::vector<unsigned long> data;
    data.reserve(2 + icon.pixels.size());
    data.push_back(static_cast<unsigned long>(icon.width));
    data.push_back(static_cast<unsigned long>(icon.height));
    for (std::uint32_t p : icon.pixels) {
        std::uint32_t a = p >> 24;
        // Undoes the premultiplication with rounding: alpha 128 and channel 64 give (64 * 255 +
        // 64) / 128 = 128. Alpha 0 would divide by zero and yields 0 instead, and a channel larger
        // than its alpha is capped at 255 so that it cannot spill into the neighbouring byte.
        auto channel = [&](int shift) -> std::uint32_t {
            std::uint32_t c = (p >> shift) & 0xFF;
            return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
        };
        data.push_back((a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0));
    }
    XChangeProperty(display_, window_, connection_.atoms().netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Host::invalidate(const forms::PixelRect& windowRect) { buffer_.markDirty(windowRect); }

// Beside the pointer, whole on the monitor that holds it; in the shield
// while that covers the screen, as the message box is.
// The runtime's pixels are the panel's: at a scale the tip's root pixels
// are as many more, counted from the primary monitor, as the form's.
void X11Host::showTooltip(const forms::Tooltip* tip) {
    desktop_.keepTip(None);
    covers_.allowTipInShield(None);
    tip_.reset();
    if (tip == nullptr) return;
    const forms::PixelRect& primary = connection_.primary();
    const cairo_backend::PixelScale& scale = connection_.scale();
    forms::PixelRect monitor =
        monitorAt(connection_, primary.x + scale.edge(tip->pointerX()), primary.y + scale.edge(tip->pointerY()));
    // The monitor's whole panel pixels: a tip inside them lies on it.
    auto inward = [&](int rootPixel, int origin, bool up) {
        double panel = (rootPixel - origin) / scale.factor();
        return static_cast<int>(up ? std::ceil(panel) : std::floor(panel));
    };
    int left = inward(monitor.x, primary.x, true);
    int top = inward(monitor.y, primary.y, true);
    forms::PixelRect area{left, top, inward(monitor.right(), primary.x, false) - left,
                          inward(monitor.bottom(), primary.y, false) - top};
    forms::PixelRect rect = scale.rect(tip->placedIn(area));
    rect.x += primary.x;
    rect.y += primary.y;
    Window parent = covers_.shield() != None ? covers_.shield() : connection_.root();
    tip_ = std::make_unique<TooltipWindow>(connection_, *tip, parent, rect);
    covers_.allowTipInShield(tip_->window());
    desktop_.keepTip(tip_->window());
}

// What another client did to the tip's window is undone, and a tip mapped
// again goes back above the form; one destroyed is gone.
void X11Host::keepTip() {
    if (tip_ == nullptr) return;
    if (tip_->destroyed()) {
        desktop_.keepTip(None);
        covers_.allowTipInShield(None);
        tip_.reset();
    } else if (tip_->enforce()) {
        desktop_.keepTip(tip_->window());
    }
}

void X11Host::flushPaint() {
    if (tip_ != nullptr) tip_->flushPaint();
    if (!targetMapped() || !buffer_.dirty()) return;
    buffer_.flush([this](forms::Painter& painter, const forms::PixelRect& rect) { app_.paint(painter, rect); },
                  forms::paintedArea(app_));
    if (!firstPainted_) {
        XFlush(display_);
        firstPaintShown();
    }
}

int X11Host::messageBox(const forms::MessageBoxRequest& request) {
    applyGeometry();
    // Above the shield while it is up, else above the form.
    Window parent = covers_.shield() != None ? covers_.shield() : connection_.root();
    MessageBoxWindow box(connection_, app_.measurer(), request, window_, parent, &desktop_.keymap());
    covers_.allowInShield(box.window());
    desktop_.keepAbove(box.window());
    box.show();
    loop_.runModal(box);
    desktop_.keepAbove(None);
    covers_.allowInShield(None);
    return forms::vbOK;
}

void X11Host::handle(XEvent& event) {
    kept_.observe(event);
    covers_.observe(event);
    if (children_.observe(event)) return;
    if (tip_ != nullptr && tip_->handle(event)) return;
    switch (event.type) {
    case Expose:
        if (event.xexpose.window == buffer_.target()) {
            const XExposeEvent& e = event.xexpose;
            buffer_.exposed({e.x, e.y, e.width, e.height}, e.serial);
        }
        break;
    case MapNotify:
        if (event.xmap.window == window_ && !mapped_) {
            mapped_ = true;
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        }
        break;
    case UnmapNotify:
        if (event.xunmap.window == window_ && event.xunmap.event == window_) mapped_ = false;
        break;
    // Positions come from the root coordinates and the place the window
    // was last given, not from the event's window coordinates: during a
    // drag those were taken before the server had moved the window.
    case MotionNotify: {
        // Of motions in a row only the latest matters.
        XEvent next;
        while (XEventsQueued(display_, QueuedAlready) > 0 && XPeekEvent(display_, &next) &&
               next.type == MotionNotify) {
            XNextEvent(display_, &event);
        }
        const XMotionEvent& m = event.xmotion;
        // Locked, the exit chord is read from the mouse's own buttons.
        unsigned buttons = desktop_.devices().physicalButtons().value_or(m.state);
        app_.mouseMove(twips(m.x_root - placed_.x), twips(m.y_root - placed_.y), buttonsHeld(buttons),
                       shiftMask(m.state));
        break;
    }
    case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        XSetInputFocus(display_, window_, RevertToParent, b.time);
        if (std::int16_t mask = buttonMask(b.button)) {
            app_.mouseDown(twips(b.x_root - placed_.x), twips(b.y_root - placed_.y), mask, shiftMask(b.state));
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        if (std::int16_t mask = buttonMask(b.button)) {
            app_.mouseUp(twips(b.x_root - placed_.x), twips(b.y_root - placed_.y), mask, shiftMask(b.state));
        }
        break;
    }
    case LeaveNotify: {
        // Into another window, not into one of its own children or a grab.
        const XCrossingEvent& c = event.xcrossing;
        if (c.window == window_ && c.mode == NotifyNormal && c.detail != NotifyInferior) app_.mouseLeft();
        break;
    }
    case KeyPress:
        keyPress(event.xkey);
        break;
    case KeyRelease:
        desktop_.keymap().release(event.xkey.keycode);
        break;
    case DestroyNotify:
        // Another client may destroy any window; without its window the
        // panel cannot go on.
        if (event.xdestroywindow.window == window_) {
            report::error("the panel's window was destroyed by another program");
            app_.end(1);
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == connection_.atoms().wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection_.atoms().wmDeleteWindow) {
            app_.requestClose(forms::vbFormControlMenu);
        }
        break;
    default:
        break;
    }
}

void X11Host::keyPress(XKeyEvent& event) {
    char buffer[64] = {};
    KeySym keysym = NoSymbol;
    int length = 0;
    std::string text;
    XIC context = inputMethod_ != nullptr ? inputMethod_->context() : nullptr;
    if (context != nullptr) {
        Status status = 0;
        length = Xutf8LookupString(context, &event, buffer, sizeof buffer - 1, &keysym, &status);
        if (status == XLookupChars || status == XLookupBoth) text.assign(buffer, static_cast<std::size_t>(length));
        if (status == XLookupChars) keysym = XLookupKeysym(&event, 0);
    } else {
        // Locked, the keys are the owner's, whatever another client did to
        // the server's keymap meanwhile.
        LockKeymap::Key locked{NoSymbol, 0};
        if (desktop_.keymap().taken()) locked = desktop_.keymap().press(event.keycode);
        if (locked.keysym != NoSymbol) {
            keysym = locked.keysym;
            event.state = locked.state;
        } else {
            XLookupString(&event, buffer, sizeof buffer - 1, &keysym, nullptr);
        }
        ComposeKeys* compose = inputMethod_ != nullptr ? inputMethod_->compose() : nullptr;
        ComposeKeys::Result composed = compose != nullptr ? compose->feed(keysym) : ComposeKeys::Result{};
        if (composed.composed) {
            // As Xlib's method gives a finished sequence: its text, and its
            // keysym or none.
            text = composed.text;
            keysym = composed.keysym;
        } else if (composed.consumed) {
            return;
        } else {
            text = keysymUtf8(keysym);
        }
    }
    app_.keyPressed(virtualKey(keysym), text, shiftMask(event.state));
}

}  // namespace kestavo::x11
