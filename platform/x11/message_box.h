#pragma once

#include <X11/Xlib.h>

#include "platform/dialogs/message_box_view.h"
#include "platform/forms/application.h"
#include "platform/x11/back_buffer.h"
#include "platform/x11/connection.h"
#include "platform/x11/lock_keymap.h"

namespace kestavo::x11 {

// The runtime's modal message box in a small window of ours, centred on
// the primary monitor; its layout, look and answers are the shared view's.
class MessageBoxWindow {
public:
    // A child of `parent`: the root, or the shield while it covers the
    // screen. `owner` (None for none) gets the focus back at the end.
    // Keys are read through `keymap` while it is taken (a lock's).
    MessageBoxWindow(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
                     Window owner, Window parent, LockKeymap* keymap = nullptr);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    Window window() const { return window_; }
    bool dismissed() const { return view_.dismissed(); }

    void show();
    // Events of its window, and every key while it is up.
    void handle(XEvent& event);
    void flushPaint();

private:
    // A pixel of the window as one of the view's, which the scale enlarges.
    int viewPixel(int windowPixel) const;

    Display* display_;
    Connection& connection_;
    dialogs::MessageBoxView view_;
    Window window_;
    Window owner_;
    LockKeymap* keymap_;
    BackBuffer buffer_;
    bool mapped_ = false;
};

}  // namespace kestavo::x11
