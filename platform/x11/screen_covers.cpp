#include "platform/x11/screen_covers.h"

namespace kestavo::x11 {

ScreenCovers::ScreenCovers(Connection& connection, X11DesktopServices& desktop)
    : connection_(connection), cover_(connection, desktop), shield_(connection) {}

void ScreenCovers::update(bool covering, unsigned long pixel) {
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

void ScreenCovers::observe(const XEvent& event) {
    cover_.observe(event);
    shield_.observe(event);
}

bool ScreenCovers::enforce() {
    bool holds = cover_.enforce();
    return shield_.enforce() && holds;
}

}  // namespace kestavo::x11
