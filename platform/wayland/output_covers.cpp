#include "platform/wayland/output_covers.h"

#include <algorithm>

#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {

OutputCovers::OutputCovers(Connection& connection, forms::Color background)
    : connection_(connection), background_(background) {
    followOutputs();
}

void OutputCovers::followOutputs() {
    std::vector<const Output*> outputs = connection_.outputs();
    const Output* first = connection_.firstOutput();
    // Dropping comes before adding: a cover the compositor closed is erased here, and the loop
    // below makes a new one if its output is still there. A cover also goes when its output has
    // become the first.
    std::erase_if(covers_, [&](const Cover& cover) {
        bool stays = std::any_of(outputs.begin(), outputs.end(), [&](const Output* o) {
            return o->name() == cover.outputName && o != first;
        });
        return !stays || cover.surface->closed();
    });
    for (const Output* output : outputs) {
        if (output == first) continue;
        bool covered = std::any_of(covers_.begin(), covers_.end(),
                                   [&](const Cover& cover) { return cover.outputName == output->name(); });
        if (covered) continue;
        auto surface = std::make_unique<LayerSurface>(connection_, "kestavo", ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                      output);
        // Empty content leaves the background alone to show.
        surface->cover({}, background_);
        surface->setKeyboard(KeyboardFocus::None);
        surface->commitState();
        covers_.push_back({output->name(), std::move(surface)});
    }
}

bool OutputCovers::shown() const {
    return std::all_of(covers_.begin(), covers_.end(),
                       [](const Cover& cover) { return cover.surface->shown() && !cover.surface->dirty(); });
}

// Nothing but grey: without a viewport to stretch a patch, buffers of the
// output's size are filled with it.
void OutputCovers::flushPaint() {
    for (const Cover& cover : covers_) {
        cover.surface->flushPaint(
            [&](forms::Painter& painter, const forms::PixelRect& rect) { painter.fillRect(rect, background_); });
    }
}

}  // namespace kestavo::wayland
