#pragma once

#include <optional>

#include "platform/forms/painter.h"

namespace kestavo::x11 {

// The part of a RandR monitor that the root window shows. Any client may
// set a monitor of any size anywhere, so it is never trusted beyond the
// screen: nothing when no part of it lies on the root.
std::optional<forms::PixelRect> monitorOnRoot(const forms::PixelRect& monitor, int rootWidth, int rootHeight);

}  // namespace kestavo::x11
