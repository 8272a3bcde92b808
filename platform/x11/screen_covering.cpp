#include "platform/x11/screen_covering.h"

namespace kestavo::x11 {

ScreenCovering::ScreenCovering(Connection& connection, X11DesktopServices& desktop)
    : connection_(connection), cover_(connection, desktop), shield_(connection) {}

void ScreenCovering::update(bool covering, unsigned long pixel) {
    const forms::PixelRect& primary = connection_.primary();
    bool oneMonitor = primary == forms::PixelRect{0, 0, connection_.rootWidth(), connection_.rootHeight()};
    if (covering && !oneMonitor) {
        cover_.cover(pixel);
    } else {
        cover_.uncover();
    }
    if (covering) {
        shield_.raise(pixel);
    } else {
        shield_.lower();
    }
}

void ScreenCovering::observe(const XEvent& event) {
    cover_.observe(event);
    shield_.observe(event);
}

bool ScreenCovering::enforce() {
    bool holds = cover_.enforce();
    return shield_.enforce() && holds;
}

}  // namespace kestavo::x11
