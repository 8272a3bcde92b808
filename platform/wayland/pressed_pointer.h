#pragma once

#include <cstdint>

namespace kestavo::wayland {

// Where the pointer is while buttons pressed on the form are held, in the
// output's pixels. Compositors place the motion of a pressed pointer over
// a surface that moves in ways of their own: sway reads it against the
// place the surface had at the press, labwc against the place it has now,
// and neither says which. In a drag the panel moves under the pointer, so
// from the press on the pointer is followed by its relative motion, which
// no place of the surface enters, and kept on the output as the
// compositor keeps its cursor.
class PressedPointer {
public:
    // A button went down with the pointer at (x, y).
    void press(std::int16_t button, double x, double y);
    // A button came up: the hold ends with the last one.
    void release(std::int16_t button);
    // The pointer moved by (dx, dy) on an output of this size.
    void move(double dx, double dy, int width, int height);
    void cancel() { buttons_ = 0; }

    bool active() const { return buttons_ != 0; }
    double x() const { return x_; }
    double y() const { return y_; }

private:
    std::int16_t buttons_ = 0;
    double x_ = 0;
    double y_ = 0;
};

}  // namespace kestavo::wayland
