#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/forms/painter.h"

namespace kestavo::x11 {

// A window of ours whose state any other client may change: its parent,
// place and size, a border of 0, override-redirect, its background, its
// shapes and whether it is mapped are wanted, and `enforce` puts back
// whatever the server's events showed changed. A map is believed only
// once its MapNotify comes (a window manager may swallow it): until then
// `enforce` reports that the window does not hold, and a map the server
// has made without one is made again.
class KeptWindow {
public:
    // `shapeEventBase` is -1 where the server has no SHAPE extension.
    KeptWindow(Display* display, int shapeEventBase);
    KeptWindow(const KeptWindow&) = delete;
    KeptWindow& operator=(const KeptWindow&) = delete;

    // Keeps `window`, a child of `parent` at `rect` (in the parent's
    // pixels), unmapped for now. Selects the events it needs beside
    // `eventMask`, the owner's own.
    void keep(Window window, Window parent, const forms::PixelRect& rect, long eventMask, bool inputOnly = false);
    // Keeps nothing any more (the window is gone or not ours to keep).
    void forget();
    Window window() const { return window_; }
    Window parent() const { return parent_; }
    const forms::PixelRect& rect() const { return rect_; }

    // What is wanted from now on; sent at the next `enforce`.
    void place(const forms::PixelRect& rect);
    void reparent(Window parent);
    void setBackground(unsigned long pixel);
    void show();
    // Reads from the server whether the window is mapped now: for a window
    // that someone else may have mapped already, whose map brings no event.
    void learnMapState();
    void hide();
    // Raise on every map (a window that must lie above others).
    void mapRaised() { raiseOnMap_ = true; }
    // Leave the input shape as others set it (a compositor's window).
    void leaveInputShape() { keepInputShape_ = false; }

    bool wantedMapped() const { return wantMapped_; }
    // Mapped, as the server last said.
    bool mapped() const { return mapped_; }
    // Another client destroyed it: the owner makes a new one.
    bool destroyed() const { return destroyed_; }

    // Looks at an event; true if it concerned this window.
    bool observe(const XEvent& event);
    // Puts back what was lost; true once everything wanted holds.
    bool enforce();
    // How many times `enforce` has sent anything: an owner whose grab
    // depends on the window takes it again after each.
    unsigned sends() const { return sends_; }

private:
    void configured(const XConfigureEvent& event);
    void shaped(const XEvent& event);
    void restore();
    bool mapNotifyQueued() const;

    Display* display_;
    int shapeEventBase_;
    Window window_ = None;
    Window parent_ = None;
    bool inputOnly_ = false;
    forms::PixelRect rect_{};
    std::optional<unsigned long> background_;
    bool wantMapped_ = false;
    bool raiseOnMap_ = false;
    bool keepInputShape_ = true;
    bool mapped_ = false;
    bool awaitingMap_ = false;
    bool destroyed_ = false;
    bool placeLost_ = false;
    bool parentLost_ = false;
    bool attributesLost_ = false;
    bool boundingLost_ = false;
    bool inputLost_ = false;
    // Events older than our latest request of each kind show a state that
    // request has replaced.
    unsigned long placeSerial_ = 0;
    unsigned long mapSerial_ = 0;
    unsigned sends_ = 0;
};

}  // namespace kestavo::x11
