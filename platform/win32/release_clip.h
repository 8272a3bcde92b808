#pragma once

#include "core/clip_rect.h"

namespace kestavo::win32 {

// The confinement that the system is given for the one asked for. A release
// confines the cursor to the whole primary screen, which with more monitors
// would hold the pointer on the primary one after every unlock, and on
// Windows even after the program ends. So the release widens it to the
// whole desktop, the rectangle around every monitor; on one monitor the two
// are the same rectangle and nothing changes.
inline ClipRect clipToApply(const ClipRect& asked, const ClipRect& primaryScreen, const ClipRect& wholeDesktop) {
    return asked == primaryScreen ? wholeDesktop : asked;
}

}  // namespace kestavo::win32
