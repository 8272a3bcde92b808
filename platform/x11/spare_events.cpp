#include "platform/x11/spare_events.h"

#include <X11/Xlibint.h>
#include <malloc.h>

#include <cstdlib>

namespace kestavo::x11 {

// The elements are Xlib's own, made with its Xmalloc, which is malloc.
void releaseSpareEvents(Display* display) {
    auto* dpy = reinterpret_cast<_XDisplay*>(display);
    if (dpy->qlen != 0) return;
    while (_XQEvent* spare = dpy->qfree) {
        dpy->qfree = spare->next;
        std::free(spare);
    }
    malloc_trim(0);
}

}  // namespace kestavo::x11
