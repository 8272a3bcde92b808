#include "platform/wayland/pressed_pointer.h"

#include <algorithm>

namespace kestavo::wayland {

void PressedPointer::press(std::int16_t button, double x, double y) {
    if (buttons_ == 0) {
        x_ = x;
        y_ = y;
    }
    buttons_ = static_cast<std::int16_t>(buttons_ | button);
}

void PressedPointer::release(std::int16_t button) { buttons_ = static_cast<std::int16_t>(buttons_ & ~button); }

void PressedPointer::move(double dx, double dy, int width, int height) {
    x_ = std::clamp(x_ + dx, 0.0, static_cast<double>(std::max(0, width - 1)));
    y_ = std::clamp(y_ + dy, 0.0, static_cast<double>(std::max(0, height - 1)));
}

}  // namespace kestavo::wayland
