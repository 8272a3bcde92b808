#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/forms/application.h"
#include "platform/x11/back_buffer.h"
#include "platform/x11/connection.h"
#include "platform/x11/foreign_children.h"
#include "platform/x11/kept_window.h"
#include "platform/x11/screen_covers.h"
#include "platform/x11/tooltip_window.h"
#include "platform/x11/x11_desktop_services.h"

namespace kestavo::x11 {

class EventLoop;
class InputMethod;

// The form's native window: borderless and override-redirect, so it
// stands exactly where the form says with or without a window manager,
// and no manager can stack it below others or refuse a grab. Input is
// translated into the runtime's words; painting goes through a back buffer.
class X11Host final : public forms::Host {
public:
    X11Host(Connection& connection, forms::Application& app, X11DesktopServices& desktop, EventLoop& loop);
    ~X11Host() override;
    X11Host(const X11Host&) = delete;
    X11Host& operator=(const X11Host&) = delete;

    Window window() const { return window_; }

    std::intptr_t windowHandle() const override { return static_cast<std::intptr_t>(window_); }
    void windowGeometryChanged() override;
    void showWindow() override;
    void invalidate(const forms::PixelRect& windowRect) override;
    int messageBox(const forms::MessageBoxRequest& request) override;
    void showTooltip(const forms::Tooltip* tip) override;

    // An event of the form's window.
    void handle(XEvent& event);
    // Moves the window to where the form now stands.
    void applyGeometry();
    // Brings back what another client changed of the window; true if all
    // holds.
    bool enforce();
    // Repaints what changed and copies it to the window.
    void flushPaint();
    // The primary monitor moved or changed size: place the window afresh.
    void primaryChanged();

private:
    float twips(int rootPixels) const;
    void setNames();
    void setIcon();
    void keyPress(XKeyEvent& event);
    void followShield();
    bool targetMapped() const;
    void keepTip();
    void firstPaintShown();

    Connection& connection_;
    Display* display_;
    forms::Application& app_;
    X11DesktopServices& desktop_;
    EventLoop& loop_;
    Window window_;
    KeptWindow kept_;
    ForeignChildren children_;
    ScreenCovers covers_;
    unsigned shieldGeneration_ = 0;
    std::unique_ptr<InputMethod> inputMethod_;
    BackBuffer buffer_;
    std::unique_ptr<TooltipWindow> tip_;
    // Where the window stands in root pixels, or is about to.
    forms::PixelRect placed_{};
    bool mapped_ = false;
    bool geometryPending_ = false;
    bool firstPainted_ = false;
};

}  // namespace kestavo::x11
