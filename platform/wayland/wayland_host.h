#pragma once

#include <memory>
#include <string>

#include "platform/forms/application.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/message_box_surface.h"
#include "platform/wayland/pressed_pointer.h"
#include "platform/wayland/seats.h"
#include "platform/wayland/tooltip_surface.h"
#include "platform/wayland/wayland_desktop_services.h"

namespace kestavo::wayland {

class EventLoop;

// The form's window on Wayland: a layer surface namespaced "kestavo", on
// the overlay layer once the form is topmost. Unlocked it is the panel's
// rectangle of the first output; covering the screen it is anchored to
// every edge. While the session is locked the window shows on the lock
// surface of the first output instead, the layer surface waiting beneath
// as it was, and other outputs show the window's grey. A surface the
// compositor closes is made again, so the lock holds. Input arrives from
// the seat in surface pixels and goes to the runtime in twips of the form.
class WaylandHost final : public forms::Host, public InputSink {
public:
    WaylandHost(Connection& connection, Seats& seats, forms::Application& app, WaylandDesktopServices& desktop,
                EventLoop& loop);
    ~WaylandHost() override;
    WaylandHost(const WaylandHost&) = delete;
    WaylandHost& operator=(const WaylandHost&) = delete;

    std::intptr_t windowHandle() const override { return reinterpret_cast<std::intptr_t>(this); }
    void windowGeometryChanged() override { geometryPending_ = true; }
    void showWindow() override;
    // Shows the form, shown on a connection before this one, as it stands
    // now; the outputs may have changed meanwhile.
    void showAgain();
    void invalidate(const forms::PixelRect& windowRect) override;
    int messageBox(const forms::MessageBoxRequest& request) override;
    void showTooltip(const forms::Tooltip* tip) override;

    void pointerMoved(wl_surface* surface, double x, double y, std::int16_t buttons, std::int16_t shift) override;
    void pointerButton(wl_surface* surface, double x, double y, std::int16_t button, bool pressed,
                       std::int16_t shift) override;
    void pointerLeft(wl_surface* surface) override;
    void pointerRelative(double dx, double dy, std::int16_t buttons, std::int16_t shift) override;
    void keyTyped(std::uint32_t keysym, const std::string& text, std::int16_t shift) override;

    // Motions come in floods: each one only says where the pointer is, and
    // the form hears of the last one when the loop has read all there was,
    // or before the next button or key.
    void deliverMotion();
    // The loop's work between events: the surface made again if it was
    // closed, placed where the form stands, and painted.
    void maintain();
    void applyGeometry();
    // Paints what is dirty on the surfaces that show the form: the lock's,
    // the panel's and the covers'.
    void flushPaint();
    // Once painted: a session lock no longer wanted is released, the
    // unlocked panel showing, and the panel comes back on a new surface;
    // the surface it stood on goes once the new one shows; the keyboard
    // and the cursor follow the surface that shows the form.
    void followLockState();
    // The form is on screen as the compositor last said.
    bool shown() const;
    // A message box to show, as the form's own, once the form is on screen.
    void tellOnceShown(std::string prompt) { notice_ = std::move(prompt); }
    // Where the form's window stands on the first output, in its pixels.
    forms::PixelRect windowRect() const;

private:
    void createPanel();
    void showAnew();
    void outputsChanged();
    void keepOnOutput(const Output& output);
    void place();
    void showOnLockSurfaces();
    void formSurfaceChanged();
    forms::PixelRect contentRect() const;
    bool formCovers() const;
    // Surface pixels of the form's surface as the form's twips.
    float twipsX(double x) const;
    float twipsY(double y) const;
    // Where the pointer is on the form: held, or as the compositor says.
    bool pointerOnForm(wl_surface* surface, double& x, double& y);
    // A press on the form is followed by the pointer's relative motion.
    bool followsPress() const;

    // The last motion over the form not yet delivered, in its twips.
    struct Motion {
        bool due = false;
        float x = 0;
        float y = 0;
        std::int16_t buttons = 0;
        std::int16_t shift = 0;
    };
    void motionOnForm(double x, double y, std::int16_t buttons, std::int16_t shift);

    Connection& connection_;
    Seats& seats_;
    forms::Application& app_;
    WaylandDesktopServices& desktop_;
    EventLoop& loop_;
    std::unique_ptr<LayerSurface> panel_;
    std::unique_ptr<LayerSurface> retiring_;
    MessageBoxSurface* modal_ = nullptr;
    std::unique_ptr<TooltipSurface> tip_;
    bool geometryPending_ = false;
    bool firstPainted_ = false;
    bool wanted_ = false;  // shown, and to be shown again if closed
    bool waitingForOutput_ = false;
    std::string notice_;
    Motion motion_;
    PressedPointer pressed_;
};

}  // namespace kestavo::wayland
