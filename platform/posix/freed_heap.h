#pragma once

namespace kestavo::posix {

// Keeps every thread's allocations in the one heap the main thread uses.
// A helper thread that a library starts would otherwise get an arena of
// its own, whose pages stay with the process after the thread is gone;
// such threads allocate little, so one heap costs them nothing. Called
// first thing in main, before any thread starts.
void useOneHeapArena();

// Gives the pages of freed heap blocks back to the system. Starting up
// frees much of what it allocates (the skin's decoding, FreeType's faces
// for the first texts, the search for a missing face), and the allocator
// would keep those pages for good: a backend calls this once, when its
// panel is up.
void releaseFreedHeap();

}  // namespace kestavo::posix
