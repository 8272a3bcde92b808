#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/application.h"

namespace kestavo::dialogs {

// The runtime's modal message box as a backend shows it in a surface of
// its own: a title strip, the information icon, the prompt's lines (split
// at carriage returns) and an OK button. It lays itself out, paints
// itself, and takes input in its own pixels; Enter, Esc, Space or a click
// on OK dismiss it.
class MessageBoxView {
public:
    MessageBoxView(forms::TextMeasurer& measurer, const forms::MessageBoxRequest& request);

    int width() const { return width_; }
    int height() const { return height_; }
    bool dismissed() const { return dismissed_; }

    void paint(forms::Painter& painter, const forms::PixelRect& dirty) const;

    // Each returns what needs painting again; empty for nothing.
    forms::PixelRect press(int x, int y);
    forms::PixelRect release(int x, int y);
    void key(std::int16_t keyCode);
    // Takes the box down without an answer, as when its window goes.
    void dismiss() { dismissed_ = true; }

private:
    std::string title_;
    std::vector<std::string> lines_;
    int lineHeight_ = 0;
    forms::PixelRect icon_{};
    forms::PixelRect text_{};
    forms::PixelRect button_{};
    int width_ = 0;
    int height_ = 0;
    bool pressed_ = false;
    bool dismissed_ = false;
};

}  // namespace kestavo::dialogs
