#include "platform/x11/foreign_children.h"

#include <algorithm>

namespace kestavo::x11 {

void ForeignChildren::watch(Window parent) {
    parent_ = parent;
    mapped_.clear();
}

bool ForeignChildren::observe(const XEvent& event) {
    if (parent_ == None) return false;
    switch (event.type) {
    case MapNotify:
        if (event.xmap.event != parent_ || event.xmap.window == parent_) return false;
        if (event.xmap.window != own_ && event.xmap.window != tip_) mapped_.push_back({event.xmap.window, false});
        return true;
    case UnmapNotify:
        if (event.xunmap.event != parent_ || event.xunmap.window == parent_) return false;
        forget(event.xunmap.window);
        return true;
    case DestroyNotify:
        if (event.xdestroywindow.event != parent_ || event.xdestroywindow.window == parent_) return false;
        forget(event.xdestroywindow.window);
        return true;
    default:
        return false;
    }
}

void ForeignChildren::forget(Window child) {
    std::erase_if(mapped_, [child](const Child& c) { return c.window == child; });
}

// The UnmapNotify that follows takes each off the list.
bool ForeignChildren::enforce() {
    for (Child& child : mapped_) {
        if (!child.unmapSent) XUnmapWindow(display_, child.window);
        child.unmapSent = true;
    }
    return mapped_.empty();
}

}  // namespace kestavo::x11
