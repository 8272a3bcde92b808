#include "platform/wayland/wayland_host.h"

#include <cstdio>

#include "core/twips.h"
#include "platform/keysyms/keysym_keys.h"
#include "platform/posix/freed_heap.h"
#include "platform/wayland/event_loop.h"
#include "platform/wayland/input_map.h"

namespace kestavo::wayland {

WaylandHost::WaylandHost(Connection& connection, Seat& seat, forms::Application& app, WaylandDesktopServices& desktop,
                         EventLoop& loop)
    : connection_(connection), seat_(seat), app_(app), desktop_(desktop), loop_(loop) {
    seat_.setSink(*this);
    // An output that comes back lets a closed panel show again.
    connection_.onOutputsChanged = [this] { waitingForOutput_ = false; };
}

WaylandHost::~WaylandHost() {
    connection_.onOutputsChanged = nullptr;
    desktop_.attach(nullptr);
}

void WaylandHost::showWindow() {
    wanted_ = true;
    createPanel();
}

void WaylandHost::createPanel() {
    panel_ = std::make_unique<LayerSurface>(connection_, "kestavo", desktop_.layer(), connection_.firstOutput());
    place();
    desktop_.attach(panel_.get());
}

void WaylandHost::place() {
    const forms::Form* form = app_.form();
    const Output* output = connection_.firstOutput();
    if (form == nullptr || panel_ == nullptr) return;
    forms::PixelRect r = form->screenPixelRect();
    bool covers = output != nullptr && r.x <= 0 && r.y <= 0 && r.right() >= output->width() &&
                  r.bottom() >= output->height();
    if (covers) {
        panel_->cover(contentRect(), form->BackColor());
    } else {
        panel_->place(r);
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

void WaylandHost::maintain() {
    if (panel_ != nullptr && panel_->closed() && modal_ != nullptr) {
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
        std::fputs("kestavo: the compositor closed the panel's surface; showing it again\n", stderr);
    }
    if (panel_ == nullptr && wanted_ && !waitingForOutput_ && connection_.firstOutput() != nullptr) createPanel();
}

void WaylandHost::flushPaint() {
    if (panel_ == nullptr) return;
    panel_->flushPaint([this](forms::Painter& painter, const forms::PixelRect& rect) { app_.paint(painter, rect); });
    // The locked-state texts load their face on first use: once the panel
    // is on screen, before the first key, rather than between Enter and
    // the lock taking hold.
    if (!settled_ && panel_->configured()) {
        settled_ = true;
        wl_display_flush(connection_.display());
        app_.measurer().measure("确定加锁状态", forms::Font{});
        posix::releaseFreedHeap();
    }
}

bool WaylandHost::shown() const { return panel_ != nullptr && panel_->configured() && !panel_->closed(); }

void WaylandHost::invalidate(const forms::PixelRect& windowRect) {
    if (panel_ == nullptr) return;
    // A tip that comes or goes may change what is more than background.
    if (panel_->covering()) panel_->cover(contentRect(), app_.form()->BackColor());
    panel_->markDirty(windowRect);
}

// Outside its controls and the tip a form shows only its BackColor.
forms::PixelRect WaylandHost::contentRect() const {
    forms::PixelRect content{};
    if (app_.tooltip().visible()) {
        forms::PixelRect whole = app_.form()->screenPixelRect();
        content = app_.tooltip().box(app_.measurer(), {0, 0, whole.width, whole.height});
    }
    for (const forms::Control* c : app_.form()->controls()) {
        if (!c->Visible()) continue;
        int left = twipsToPixels(c->Left());
        int top = twipsToPixels(c->Top());
        content = forms::united(content, {left, top, edgeToPixels(c->Left(), c->Width()) - left,
                                          edgeToPixels(c->Top(), c->Height()) - top});
    }
    return content;
}

int WaylandHost::messageBox(const forms::MessageBoxRequest& request) {
    applyGeometry();
    if (panel_ == nullptr) return forms::vbOK;
    MessageBoxSurface box(connection_, app_.measurer(), request, panel_->surface(), panel_->requestedOrigin());
    modal_ = &box;
    loop_.runModal(box);
    modal_ = nullptr;
    return forms::vbOK;
}

// Surface pixels become the form's twips through the place the compositor
// had the surface at when it sent the event: during a drag the form may
// already stand further on.
float WaylandHost::twipsX(double x) const {
    return pixelsToTwips(x + panel_->origin().x - app_.form()->screenPixelRect().x);
}

float WaylandHost::twipsY(double y) const {
    return pixelsToTwips(y + panel_->origin().y - app_.form()->screenPixelRect().y);
}

bool WaylandHost::pointerOnPanel(wl_surface* surface, double& x, double& y) {
    if (panel_ == nullptr || surface != panel_->surface() || app_.form() == nullptr) return false;
    if (desktop_.held().active()) {
        x = desktop_.held().x() - panel_->origin().x;
        y = desktop_.held().y() - panel_->origin().y;
    }
    return true;
}

void WaylandHost::pointerMoved(wl_surface* surface, double x, double y, std::int16_t buttons, std::int16_t shift) {
    // The about box, the panel's subsurface, counts as the panel.
    bool box = modal_ != nullptr && surface == modal_->surface();
    if ((panel_ != nullptr && surface == panel_->surface()) || box) desktop_.pointerOver(true);
    // A held pointer moves by relative motion alone.
    if (desktop_.held().active() || !pointerOnPanel(surface, x, y)) return;
    app_.mouseMove(twipsX(x), twipsY(y), buttons, shift);
}

void WaylandHost::pointerLeft(wl_surface* surface) {
    if (panel_ != nullptr && surface == panel_->surface()) desktop_.pointerOver(false);
}

void WaylandHost::pointerRelative(double dx, double dy, std::int16_t buttons, std::int16_t shift) {
    if (!desktop_.held().active() || panel_ == nullptr) return;
    desktop_.held().move(dx, dy);
    double x = 0;
    double y = 0;
    if (pointerOnPanel(panel_->surface(), x, y)) app_.mouseMove(twipsX(x), twipsY(y), buttons, shift);
}

void WaylandHost::pointerButton(wl_surface* surface, double x, double y, std::int16_t button, bool pressed,
                                std::int16_t shift) {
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
    if (!pointerOnPanel(surface, x, y)) return;
    if (pressed) {
        app_.mouseDown(twipsX(x), twipsY(y), button, shift);
    } else {
        app_.mouseUp(twipsX(x), twipsY(y), button, shift);
    }
}

void WaylandHost::keyTyped(std::uint32_t keysym, const std::string& text, std::int16_t shift) {
    std::int16_t code = keysyms::virtualKey(keysym);
    if (modal_ != nullptr) {
        modal_->key(code);
        return;
    }
    if (code != 0) app_.keyDown(code, shift);
    if (!text.empty() && typesText(text.c_str(), shift)) app_.typeText(text);
}

}  // namespace kestavo::wayland
