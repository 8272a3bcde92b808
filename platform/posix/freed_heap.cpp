#include "platform/posix/freed_heap.h"

#include <malloc.h>

namespace kestavo::posix {

void useOneHeapArena() { mallopt(M_ARENA_MAX, 1); }

void releaseFreedHeap() { malloc_trim(0); }

void SettledHeap::beforeWait(bool lockHeld, bool idle) {
    if (lockHeld != lockHeld_) due_ = true;
    lockHeld_ = lockHeld;
    if (!due_ || !idle) return;
    due_ = false;
    releaseFreedHeap();
}

}  // namespace kestavo::posix
