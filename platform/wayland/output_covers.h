#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/forms/color.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/layer_surface.h"

namespace kestavo::wayland {

// Where the lock holds through layer shell (no session lock), every output
// but the first, where the form's own surface lies, is covered by an
// overlay surface of ours in the form's grey; outputs that come are
// covered too, and those that go are dropped. The input inhibitor keeps
// input from everything beneath.
class OutputCovers {
public:
    OutputCovers(Connection& connection, forms::Color background);
    OutputCovers(const OutputCovers&) = delete;
    OutputCovers& operator=(const OutputCovers&) = delete;

    // A cover for every output there is but the first.
    void followOutputs();
    void flushPaint();
    // Every cover is on screen, painted.
    bool shown() const;

private:
    struct Cover {
        std::uint32_t outputName;
        std::unique_ptr<LayerSurface> surface;
    };

    Connection& connection_;
    forms::Color background_;
    std::vector<Cover> covers_;
};

}  // namespace kestavo::wayland
