#include "platform/wayland/wayland_host.h"

#include <algorithm>

#include "core/twips.h"
#include "platform/keysyms/keysym_keys.h"
#include "platform/wayland/event_loop.h"
#include "platform/report/report.h"

namespace kestavo::wayland {
namespace {

// Where a window's edge goes so that it lies on the output along one axis,
// moved the least: centred, on a whole pixel, if it is larger.
int inside(int start, int length, int extent) {
    if (length > extent) return roundHalfEven((extent - length) / 2.0);
    return std::clamp(start, 0, extent - length);
}

}  // namespace

WaylandHost::WaylandHost(Connection& connection, Seats& seats, forms::Application& app, WaylandDesktopServices& desktop,
                         EventLoop& loop)
    : connection_(connection), seats_(seats), app_(app), desktop_(desktop), loop_(loop) {
    seats_.setSink(*this);
    connection_.onOutputsChanged = [this] { outputsChanged(); };
    desktop_.onFormSurfaceChanged = [this] { formSurfaceChanged(); };
}

WaylandHost::~WaylandHost() {
    tip_.reset();
    connection_.onOutputsChanged = nullptr;
    desktop_.onFormSurfaceChanged = nullptr;
    desktop_.attach(nullptr);
}

void WaylandHost::showWindow() {
    wanted_ = true;
    desktop_.setBackground(app_.form()->BackColor());
    createPanel();
}

void WaylandHost::showAgain() {
    outputsChanged();
    showWindow();
}

// The compositor gives a surface the keyboard when it first shows, as it
// gave the panel at its start; after a session lock the panel comes back
// as a new surface for that, the old one showing until it does.
void WaylandHost::showAnew() {
    desktop_.attach(nullptr);
    retiring_ = std::move(panel_);
    createPanel();
}

void WaylandHost::createPanel() {
    panel_ = std::make_unique<LayerSurface>(connection_, "kestavo", desktop_.layer(), connection_.firstOutput());
    place();
    desktop_.attach(panel_.get());
}

forms::PixelRect WaylandHost::windowRect() const {
    return app_.form() != nullptr ? app_.form()->screenPixelRect() : forms::PixelRect{};
}

// The runtime's screen is the first output; with none, nothing is covered.
bool WaylandHost::formCovers() const { return connection_.firstOutput() != nullptr && app_.formCoversScreen(); }

// While a session lock is asked for or holds, the layer surface waits
// where the unlocked panel stood: the lock surfaces show the form.
void WaylandHost::place() {
    if (app_.form() == nullptr || panel_ == nullptr || !desktop_.layerSurfaceShows()) return;
    if (formCovers()) {
        panel_->cover(contentRect(), app_.form()->BackColor());
    } else {
        panel_->place(windowRect());
    }
}

// The first output's lock surface shows the window where it stands; the
// others show its grey alone.
void WaylandHost::showOnLockSurfaces() {
    SessionLock* lock = desktop_.sessionLock();
    const Output* first = connection_.firstOutput();
    if (lock == nullptr || app_.form() == nullptr) return;
    forms::PixelRect r = windowRect();
    forms::PixelRect content = formCovers() ? contentRect() : forms::PixelRect{0, 0, r.width, r.height};
    for (const auto& surface : lock->surfaces()) {
        if (first != nullptr && surface->outputName() == first->name()) {
            surface->showWindow(content, {r.x, r.y});
        } else {
            surface->showWindow({}, {});
        }
    }
}

// Left then Top of one drag step make one move.
void WaylandHost::applyGeometry() {
    if (!geometryPending_ || panel_ == nullptr) return;
    geometryPending_ = false;
    place();
    panel_->commitState();
    desktop_.surfaceMoved();
}

void WaylandHost::outputsChanged() {
    waitingForOutput_ = false;
    desktop_.followOutputs();
    const Output* first = connection_.firstOutput();
    if (panel_ != nullptr) panel_->followOutput(first);
    if (first == nullptr || app_.form() == nullptr) return;
    forms::ScreenObject screen(pixelsToTwips(first->width()), pixelsToTwips(first->height()));
    if (screen.Width() != app_.screen().Width() || screen.Height() != app_.screen().Height()) {
        app_.screenChanged(screen);
    }
    keepOnOutput(*first);
    geometryPending_ = true;
}

// No compositor keeps a layer surface on its output as a window manager
// keeps a window on the screen: an unlocked window that an output's change
// left partly off it is moved the least that brings it wholly on. A
// covering one follows the output already.
void WaylandHost::keepOnOutput(const Output& output) {
    forms::Form* form = app_.form();
    if (form == nullptr || formCovers()) return;
    forms::PixelRect r = windowRect();
    int x = inside(r.x, r.width, output.width());
    int y = inside(r.y, r.height, output.height());
    if (x == r.x && y == r.y) return;
    form->Move(pixelsToTwips(x), pixelsToTwips(y), form->Width(), form->Height());
}

void WaylandHost::maintain() {
    if (panel_ != nullptr && panel_->closed() && modal_ != nullptr && modal_->parent() == panel_->surface()) {
        // The box is the panel's subsurface: it goes first, and the panel
        // is made again once the modal loop is over.
        modal_->dismiss();
        return;
    }
    if (panel_ != nullptr && panel_->closed()) {
        // Closed before it was ever shown: no output takes it now, so wait
        // for one to come rather than ask again and again.
        if (!panel_->configured()) waitingForOutput_ = true;
        desktop_.attach(nullptr);
        panel_.reset();
        report::warning("the compositor closed the panel's surface; showing it again");
    }
    if (panel_ == nullptr && wanted_ && !waitingForOutput_ && connection_.firstOutput() != nullptr) createPanel();
    desktop_.followFormSurface();
    if (!notice_.empty() && shown() && !app_.modal()) {
        std::string prompt = std::move(notice_);
        notice_.clear();
        app_.messageBox(prompt, forms::vbInformation, "");
    }
}

void WaylandHost::flushPaint() {
    auto paint = [this](forms::Painter& painter, const forms::PixelRect& rect) { app_.paint(painter, rect); };
    SessionLock* lock = desktop_.sessionLock();
    if (lock != nullptr && !desktop_.layerSurfaceShows()) {
        showOnLockSurfaces();
        for (const auto& surface : lock->surfaces()) surface->flushPaint(paint);
    }
    if (panel_ != nullptr && desktop_.layerSurfaceShows()) {
        place();
        panel_->commitState();
        panel_->flushPaint(paint);
    }
    desktop_.flushCovers();
    // The locked-state texts load their face on first use: once the panel
    // is on screen, before the first key, rather than between Enter and
    // the lock taking hold.
    if (!firstPainted_ && panel_ != nullptr && panel_->configured()) {
        firstPainted_ = true;
        wl_display_flush(connection_.display());
        app_.firstPaintShown();
    }
}

void WaylandHost::followLockState() {
    // The layer surface shows the unlocked panel before the lock goes.
    SessionLock* lock = desktop_.sessionLock();
    bool held = lock != nullptr && lock->state() == SessionLock::State::Locked;
    desktop_.releaseSessionLock();
    bool released = desktop_.sessionLock() == nullptr || desktop_.sessionLock()->state() != SessionLock::State::Locked;
    if (held && released) showAnew();
    // The surface the panel stood on waits until its successor shows.
    if (retiring_ != nullptr && panel_ != nullptr && panel_->shown() && !panel_->dirty()) retiring_.reset();
    desktop_.followFormSurface();
    desktop_.checkKeyboard();
    desktop_.prepareCursor();
}

bool WaylandHost::shown() const {
    const FormSurface* surface = desktop_.formSurface();
    return surface != nullptr && surface->shown();
}

void WaylandHost::invalidate(const forms::PixelRect& windowRect) {
    // A control shown or hidden may change what is more than background.
    if (panel_ != nullptr) {
        if (panel_->covering()) panel_->cover(contentRect(), app_.form()->BackColor());
        panel_->markDirty(windowRect);
    }
    if (SessionLock* lock = desktop_.sessionLock()) {
        showOnLockSurfaces();
        for (const auto& surface : lock->surfaces()) surface->markDirty(windowRect);
    }
}

// Outside its controls a form shows only its BackColor. Each box is the
// one the form is painted in, to the pixel.
forms::PixelRect WaylandHost::contentRect() const {
    forms::PixelRect content;
    for (const forms::Control* c : app_.form()->controls()) {
        if (c->Visible()) content = forms::united(content, c->windowPixelBox());
    }
    return content;
}

// The tip stands on the output where the runtime says; a surface that
// goes takes it along, and it comes again with the next hover.
void WaylandHost::showTooltip(const forms::Tooltip* tip) {
    tip_.reset();
    FormSurface* parent = desktop_.formSurface();
    const Output* output = connection_.firstOutput();
    if (tip == nullptr || parent == nullptr || output == nullptr) return;
    forms::PixelRect rect = tip->placedIn({0, 0, output->width(), output->height()});
    tip_ = std::make_unique<TooltipSurface>(connection_, *tip, rect, parent->surface(), parent->requestedOrigin(),
                                            parent->scale());
}

void WaylandHost::formSurfaceChanged() {
    tip_.reset();
    if (modal_ == nullptr) return;
    FormSurface* surface = desktop_.formSurface();
    if (surface != nullptr) {
        modal_->reparent(surface->surface(), surface->requestedOrigin(), surface->scale());
    } else {
        modal_->dismiss();
    }
}

int WaylandHost::messageBox(const forms::MessageBoxRequest& request) {
    applyGeometry();
    // A box right after an unlock (of a session locker, the failed attempts)
    // stands on the panel shown anew, not on the lock's surface that goes.
    flushPaint();
    followLockState();
    FormSurface* parent = desktop_.formSurface();
    if (parent == nullptr) return forms::vbOK;
    MessageBoxSurface box(connection_, app_.measurer(), request, parent->surface(), parent->requestedOrigin(),
                          parent->scale());
    modal_ = &box;
    loop_.runModal(box);
    modal_ = nullptr;
    return forms::vbOK;
}

// Surface pixels become the form's twips through the place the compositor
// had the surface at when it sent the event: during a drag the form may
// already stand further on.
float WaylandHost::twipsX(double x) const {
    return pixelsToTwips(x + desktop_.formSurface()->origin().x - windowRect().x);
}

float WaylandHost::twipsY(double y) const {
    return pixelsToTwips(y + desktop_.formSurface()->origin().y - windowRect().y);
}

// The compositor's relative motion goes to the focused surface's client,
// and a press keeps the focus where it is.
bool WaylandHost::followsPress() const {
    return !desktop_.held().active() && connection_.relativePointers() != nullptr;
}

bool WaylandHost::pointerOnForm(wl_surface* surface, double& x, double& y) {
    FormSurface* form = desktop_.formSurface();
    if (form == nullptr || surface != form->surface() || app_.form() == nullptr) return false;
    if (desktop_.held().active()) {
        x = desktop_.held().x() - form->origin().x;
        y = desktop_.held().y() - form->origin().y;
    }
    return true;
}

void WaylandHost::pointerMoved(wl_surface* surface, double x, double y, std::int16_t buttons, std::int16_t shift) {
    FormSurface* form = desktop_.formSurface();
    bool onForm = form != nullptr && surface == form->surface();
    // The about box, the form's subsurface, counts as the form.
    bool box = modal_ != nullptr && surface == modal_->surface();
    if (onForm || box) desktop_.pointerOver(true);
    // A held pointer moves by relative motion alone, once it is placed.
    if (desktop_.held().active()) {
        bool placed = onForm && desktop_.held().entered(x, y);
        if (!placed) return;
    }
    if (!pointerOnForm(surface, x, y) || pressed_.active()) return;
    motionOnForm(x, y, buttons, shift);
}

// The twips are reckoned as the event comes, against the place the form
// and its surface have then.
void WaylandHost::motionOnForm(double x, double y, std::int16_t buttons, std::int16_t shift) {
    motion_ = {true, twipsX(x), twipsY(y), buttons, shift};
}

void WaylandHost::deliverMotion() {
    if (!motion_.due) return;
    motion_.due = false;
    app_.mouseMove(motion_.x, motion_.y, motion_.buttons, motion_.shift);
}

void WaylandHost::pointerLeft(wl_surface* surface) {
    FormSurface* form = desktop_.formSurface();
    if (form != nullptr && surface == form->surface()) {
        pressed_.cancel();
        desktop_.pointerOver(false);
        app_.mouseLeft();
    }
}

void WaylandHost::pointerRelative(double dx, double dy, std::int16_t buttons, std::int16_t shift) {
    FormSurface* form = desktop_.formSurface();
    if (form == nullptr) return;
    if (pressed_.active() && followsPress()) {
        const Output* output = connection_.firstOutput();
        if (output == nullptr) return;
        pressed_.move(dx, dy, output->width(), output->height());
        motionOnForm(pressed_.x() - form->origin().x, pressed_.y() - form->origin().y, buttons, shift);
        return;
    }
    if (!desktop_.held().active()) return;
    desktop_.held().move(dx, dy);
    double x = 0;
    double y = 0;
    if (pointerOnForm(form->surface(), x, y)) motionOnForm(x, y, buttons, shift);
}

void WaylandHost::pointerButton(wl_surface* surface, double x, double y, std::int16_t button, bool pressed,
                                std::int16_t shift) {
    deliverMotion();
    if (modal_ != nullptr) {
        // A held pointer stands where the program says, not on a surface.
        if (desktop_.held().active()) {
            x = desktop_.held().x() - modal_->rect().x;
            y = desktop_.held().y() - modal_->rect().y;
        } else if (surface != modal_->surface()) {
            return;
        }
        if (button == forms::vbLeftButton) modal_->pointerButton(x, y, pressed);
        return;
    }
    if (!pointerOnForm(surface, x, y)) return;
    SurfacePoint origin = desktop_.formSurface()->origin();
    if (pressed && followsPress()) pressed_.press(button, x + origin.x, y + origin.y);
    if (pressed_.active()) {
        x = pressed_.x() - origin.x;
        y = pressed_.y() - origin.y;
    }
    if (pressed) {
        desktop_.clicked();
        app_.mouseDown(twipsX(x), twipsY(y), button, shift);
    } else {
        pressed_.release(button);
        app_.mouseUp(twipsX(x), twipsY(y), button, shift);
    }
}

void WaylandHost::keyTyped(std::uint32_t keysym, const std::string& text, std::int16_t shift) {
    deliverMotion();
    std::int16_t code = keysyms::virtualKey(keysym);
    if (modal_ != nullptr) {
        modal_->key(code);
        return;
    }
    app_.keyPressed(code, text, shift);
}

}  // namespace kestavo::wayland
