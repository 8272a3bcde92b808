#include "platform/x11/tooltip_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include "platform/x11/monitor_bounds.h"

namespace kestavo::x11 {

TooltipWindow::TooltipWindow(Connection& connection, const forms::Tooltip& tip, Window parent,
                             const forms::PixelRect& rect)
    : display_(connection.display()),
      tip_(tip),
      kept_(connection.display(), connection.shapeEventBase()),
      buffer_(
          connection.display(),
          [&] {
          XSetWindowAttributes attributes{};
          attributes.override_redirect = True;
          attributes.background_pixmap = None;
          return XCreateWindow(display_, parent, rect.x, rect.y, static_cast<unsigned>(rect.width),
                               static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixmap, &attributes);
          }(),
          connection.scale()) {
    Window window = buffer_.target();
    XStoreName(display_, window, tip.text().c_str());
    XClassHint hint{const_cast<char*>("tooltip"), const_cast<char*>("Kestavo")};
    XSetClassHint(display_, window, &hint);
    Atom tooltip = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    XChangeProperty(display_, window, connection.atoms().netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&tooltip), 1);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display_, window, &hints);
    // No part of it takes the pointer: moves and clicks reach what lies
    // beneath, as if the tip were not there.
    if (connection.shapeEventBase() >= 0) {
        XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    kept_.keep(window, parent, rect, ExposureMask);
    kept_.leaveInputShape();
    kept_.mapRaised();
    kept_.show();
    buffer_.resize(rect.width, rect.height);
    buffer_.cleared();
    kept_.enforce();
}

TooltipWindow::~TooltipWindow() {
    if (!kept_.destroyed()) XDestroyWindow(display_, kept_.window());
    kept_.forget();
}

bool TooltipWindow::handle(const XEvent& event) {
    if (event.type == Expose && event.xexpose.window == kept_.window()) {
        const XExposeEvent& e = event.xexpose;
        buffer_.exposed({e.x, e.y, e.width, e.height}, e.serial);
        return true;
    }
    return kept_.observe(event);
}

bool TooltipWindow::enforce() {
    unsigned sends = kept_.sends();
    kept_.enforce();
    return kept_.sends() != sends;
}

void TooltipWindow::flushPaint() {
    if (!kept_.mapped() || !buffer_.dirty()) return;
    buffer_.flush([this](forms::Painter& painter, const forms::PixelRect&) { tip_.paint(painter, 0, 0); },
                  {0, 0, tip_.width(), tip_.height()});
}

forms::PixelRect monitorAt(const Connection& connection, int x, int y) {
    forms::PixelRect root{0, 0, connection.rootWidth(), connection.rootHeight()};
    // Monitors came with RandR 1.5.
    int major = 0;
    int minor = 0;
    if (connection.randrEventBase() < 0 || !XRRQueryVersion(connection.display(), &major, &minor) ||
        (major == 1 && minor < 5)) {
        return root;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(connection.display(), connection.root(), True, &count);
    if (monitors == nullptr) return root;
    forms::PixelRect found = root;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        std::optional<forms::PixelRect> shown = monitorOnRoot({m.x, m.y, m.width, m.height}, root.width, root.height);
        if (shown && shown->contains(x, y)) {
            found = *shown;
            break;
        }
    }
    XRRFreeMonitors(monitors);
    return found;
}

}  // namespace kestavo::x11
