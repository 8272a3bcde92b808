#pragma once

// How a failing test shows the values it compares, where GoogleTest would
// print their bytes: include this wherever one of these types is compared.

#include <ostream>

#include "core/attempt_log.h"
#include "core/clip_rect.h"
#include "platform/forms/painter.h"
#include "platform/headless/recording_desktop_services.h"

namespace kestavo {

// As the tests write one: left, top, right, bottom.
inline void PrintTo(const ClipRect& r, std::ostream* out) {
    *out << "ClipRect{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

// The words the record of attempts writes.
inline void PrintTo(LockEvent event, std::ostream* out) { *out << describe(event); }

}  // namespace kestavo

namespace kestavo::forms {

// WxH+X+Y, as X geometries read.
inline void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

}  // namespace kestavo::forms

namespace kestavo::headless {

inline void PrintTo(DesktopCall::Kind kind, std::ostream* out) {
    switch (kind) {
    case DesktopCall::Kind::ClipCursor: *out << "ClipCursor"; return;
    case DesktopCall::Kind::SetWindowPos: *out << "SetWindowPos"; return;
    case DesktopCall::Kind::SystemParametersInfoA: *out << "SystemParametersInfoA"; return;
    }
    *out << "DesktopCall::Kind " << static_cast<int>(kind);
}

}  // namespace kestavo::headless
