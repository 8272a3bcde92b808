#include "platform/x11/stacking_order.h"

namespace kestavo::x11 {

void StackingOrder::reset(Display* display, Window root) {
    display_ = display;
    root_ = root;
    entries_.clear();
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return;
    entries_.reserve(count + 16);
    for (unsigned i = 0; i < count; ++i) entries_.push_back({children[i], true});
    if (children != nullptr) XFree(children);
}

int StackingOrder::indexOf(Window window) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].window == window) return static_cast<int>(i);
    }
    return -1;
}

bool StackingOrder::take(Window window, Entry& out) {
    int at = indexOf(window);
    if (at < 0) return false;
    out = entries_[static_cast<std::size_t>(at)];
    entries_.erase(entries_.begin() + at);
    return true;
}

// Just above `sibling`, or at the bottom for None. A sibling we never
// heard of means the record went astray: read it afresh.
void StackingOrder::placeAbove(Entry entry, Window sibling) {
    if (sibling == None) {
        entries_.insert(entries_.begin(), entry);
        return;
    }
    int at = indexOf(sibling);
    if (at < 0) {
        if (display_ != nullptr) reset(display_, root_);
        return;
    }
    entries_.insert(entries_.begin() + at + 1, entry);
}

void StackingOrder::setMapped(Window window, bool mapped) {
    int at = indexOf(window);
    if (at >= 0) entries_[static_cast<std::size_t>(at)].mapped = mapped;
}

void StackingOrder::raised(Window window) {
    Entry entry{};
    if (take(window, entry)) entries_.push_back(entry);
}

void StackingOrder::apply(const XEvent& event) {
    Entry entry{};
    switch (event.type) {
    case CreateNotify:
        if (event.xcreatewindow.parent != root_) return;
        take(event.xcreatewindow.window, entry);
        entries_.push_back({event.xcreatewindow.window, false});
        break;
    case DestroyNotify:
        if (event.xdestroywindow.event == root_) take(event.xdestroywindow.window, entry);
        break;
    case MapNotify:
        if (event.xmap.event == root_) setMapped(event.xmap.window, true);
        break;
    case UnmapNotify:
        if (event.xunmap.event == root_) setMapped(event.xunmap.window, false);
        break;
    case ReparentNotify:
        // Reported to the old parent and to the new one.
        if (event.xreparent.event != root_) return;
        if (event.xreparent.parent == root_) {
            if (!take(event.xreparent.window, entry)) entry = {event.xreparent.window, false};
            entries_.push_back(entry);
        } else {
            take(event.xreparent.window, entry);
        }
        break;
    case ConfigureNotify:
        if (event.xconfigure.event != root_ || event.xconfigure.window == root_) return;
        if (!take(event.xconfigure.window, entry)) entry = {event.xconfigure.window, true};
        placeAbove(entry, event.xconfigure.above);
        break;
    case CirculateNotify:
        if (event.xcirculate.event != root_) return;
        if (!take(event.xcirculate.window, entry)) entry = {event.xcirculate.window, true};
        if (event.xcirculate.place == PlaceOnTop) {
            entries_.push_back(entry);
        } else {
            entries_.insert(entries_.begin(), entry);
        }
        break;
    default:
        break;
    }
}

}  // namespace kestavo::x11
