#include "platform/posix/freed_heap.h"

#include <malloc.h>

namespace kestavo::posix {

void releaseFreedHeap() { malloc_trim(0); }

}  // namespace kestavo::posix
