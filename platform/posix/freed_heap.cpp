#include "platform/posix/freed_heap.h"

#include <malloc.h>

namespace kestavo::posix {

void useOneHeapArena() { mallopt(M_ARENA_MAX, 1); }

void releaseFreedHeap() { malloc_trim(0); }

}  // namespace kestavo::posix
