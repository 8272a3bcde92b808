#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/x11/back_buffer.h"
#include "platform/x11/connection.h"

namespace kestavo::x11 {

// The runtime's modal message box: a small window of ours with a title
// strip, the information icon, the prompt's lines (split at carriage
// returns) and an OK button. Enter, Esc, Space or a click on OK dismiss it.
class MessageBoxWindow {
public:
    MessageBoxWindow(Connection& connection, forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request,
                     Window owner);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    Window window() const { return window_; }
    bool dismissed() const { return dismissed_; }

    void show();
    // Events of its window, and every key while it is up.
    void handle(XEvent& event);
    void flushPaint();

private:
    void paint(forms::Painter& painter, const forms::PixelRect& rect) const;

    Display* display_;
    Connection& connection_;
    std::string title_;
    std::vector<std::string> lines_;
    std::vector<int> lineTops_;
    forms::PixelRect iconBox_{};
    forms::PixelRect textBox_{};
    forms::PixelRect buttonBox_{};
    int width_ = 0;
    int height_ = 0;
    Window window_;
    Window owner_;
    BackBuffer buffer_;
    bool pressed_ = false;
    bool dismissed_ = false;
    bool mapped_ = false;
};

}  // namespace kestavo::x11
