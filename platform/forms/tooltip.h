#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/painter.h"

namespace kestavo::forms {

class Control;

// The tip of a control that the pointer rests on: it appears after the
// usual hover delay beside the pointer, in a small window of its own that
// the backend makes, and goes away when the pointer leaves, a button or a
// key is pressed, or after a while. The runtime keeps its timing, its size
// and its look; a backend only places the window and paints it through
// `paint`.
class Tooltip {
public:
    static constexpr std::int64_t kInitialDelayMs = 500;
    static constexpr std::int64_t kAutoPopMs = 5000;

    // The pointer is over `control` at (x, y), screen pixels counted from
    // where the form's Left and Top count.
    void pointerOver(const Control* control, int x, int y, std::int64_t now);
    void hide();

    std::optional<std::int64_t> deadline() const;
    // Returns true when the tip appeared or went away; one that appears is
    // measured with `measurer`.
    bool serve(std::int64_t now, TextMeasurer& measurer);

    bool visible() const { return visible_; }
    const std::string& text() const { return text_; }
    // The pointer it stands beside, in the pixels of pointerOver.
    int pointerX() const { return x_; }
    int pointerY() const { return y_; }
    // The size of its window, in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Its window on the screen: below the pointer (above it where there is
    // no room below), moved the least that keeps it whole inside `area`,
    // the monitor that holds the pointer. `area` and the result are in the
    // pointer's pixels.
    PixelRect placedIn(const PixelRect& area) const;
    // Paints the tip with its window's top-left corner at (x, y).
    void paint(Painter& painter, int x, int y) const;

private:
    const Control* control_ = nullptr;
    std::string text_;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = false;
    std::int64_t showAt_ = 0;
    std::int64_t hideAt_ = 0;
};

}  // namespace kestavo::forms
