#include <ranges>

#include "platform/forms/application.h"

namespace kestavo::forms {
namespace {

// Paints back to front: the control, then its children, the images and
// labels first and the windowed controls over them. A control outside the
// dirty rectangle, and with it everything it holds, is left alone.
void paintControl(const Control& control, Painter& painter, const PixelRect& dirty) {
    if (!control.Visible()) return;
    PixelRect box = control.windowPixelBox();
    if (!intersects(box, dirty)) return;
    painter.pushClip(box);
    control.paint(painter, box);
    if (const PictureBox* container = control.asContainer()) {
        for (bool windowed : {false, true}) {
            for (const Control* child : container->children() | std::views::reverse) {
                if (child->windowed() == windowed) paintControl(*child, painter, dirty);
            }
        }
    }
    painter.popClip();
}

}  // namespace

void Application::paint(Painter& painter, const PixelRect& dirty) const {
    if (form_ == nullptr) return;
    PixelRect whole = form_->screenPixelRect();
    PixelRect window{0, 0, whole.width, whole.height};
    painter.pushClip(dirty);
    painter.fillRect(window, form_->BackColor());
    for (const Control* control : form_->controls() | std::views::reverse) paintControl(*control, painter, dirty);
    painter.popClip();
}

}  // namespace kestavo::forms
