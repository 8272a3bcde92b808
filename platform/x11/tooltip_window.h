#pragma once

#include <X11/Xlib.h>

#include "platform/forms/tooltip.h"
#include "platform/x11/back_buffer.h"
#include "platform/x11/connection.h"
#include "platform/x11/kept_window.h"

namespace kestavo::x11 {

// The runtime's tip in a small window of its own beside the pointer:
// override-redirect and typed as a tooltip, so that no window manager
// frames, places or focuses it, with an empty input shape, so that the
// pointer and its clicks pass through it to whatever lies beneath, and
// never given the focus. It is kept where it was put and mapped whatever
// another client does to it; its owner keeps it above the form.
class TooltipWindow {
public:
    // A child of `parent` (the root, or the shield while it covers the
    // screen) at `rect`, in root pixels: the tip's pixels at the display's
    // scale.
    TooltipWindow(Connection& connection, const forms::Tooltip& tip, Window parent, const forms::PixelRect& rect);
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    Window window() const { return kept_.window(); }
    Window parent() const { return kept_.parent(); }
    // Another client destroyed it.
    bool destroyed() const { return kept_.destroyed(); }

    // Looks at an event; true if it was its window's.
    bool handle(const XEvent& event);
    // Puts back what another client changed; true if anything was sent.
    bool enforce();
    void flushPaint();

private:
    Display* display_;
    const forms::Tooltip& tip_;
    KeptWindow kept_;
    BackBuffer buffer_;
};

// The monitor that holds root pixel (x, y), cut to the root; the root
// where no monitor does.
forms::PixelRect monitorAt(const Connection& connection, int x, int y);

}  // namespace kestavo::x11
