#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/painter.h"

namespace kestavo::forms {

class Control;

// The tip of a control that the pointer rests on: it appears after the
// usual hover delay, below the pointer, and goes away when the pointer
// leaves, a button is pressed, or after a while.
class Tooltip {
public:
    static constexpr std::int64_t kInitialDelayMs = 500;
    static constexpr std::int64_t kAutoPopMs = 5000;

    // The pointer is over `control` at window pixel (x, y).
    void pointerOver(const Control* control, int x, int y, std::int64_t now);
    void hide();

    std::optional<std::int64_t> deadline() const;
    // Returns true when the tip appeared or went away.
    bool serve(std::int64_t now);

    bool visible() const { return visible_; }
    const std::string& text() const { return text_; }
    // The tip's box, kept inside the window.
    PixelRect box(TextMeasurer& measurer, const PixelRect& window) const;
    void paint(Painter& painter, const PixelRect& window) const;

private:
    const Control* control_ = nullptr;
    std::string text_;
    int x_ = 0;
    int y_ = 0;
    bool visible_ = false;
    std::int64_t showAt_ = 0;
    std::int64_t hideAt_ = 0;
};

}  // namespace kestavo::forms
