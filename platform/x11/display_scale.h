#pragma once

namespace kestavo::x11 {

// The scale at which the panel is painted on X, as the desktop asks it of
// every program: GDK_SCALE where it is set to a number, else Xft.dpi of the
// X resources (the RESOURCE_MANAGER property) over 96, so that 144 gives
// 1.5 and 192 gives 2. It is rounded to 120ths, the steps of a Wayland
// compositor's fractional scale, and kept from 1 to 4, the range of
// --screenshot --scale: at 96, below or unset the panel is painted as
// designed. Either argument may be null.
double displayScale(const char* gdkScale, const char* resources);

}  // namespace kestavo::x11
