#pragma once

namespace kestavo::posix {

// Keeps every thread's allocations in the one heap the main thread uses.
// The font map's helper threads would otherwise each get an arena of their
// own, whose pages stay with the process after the threads are gone; they
// allocate little, so one heap costs them nothing. Called first thing in
// main, before any thread starts.
void useOneHeapArena();

// Gives the pages of freed heap blocks back to the system. Starting up
// frees much of what it allocates (the font configuration's parse, the
// skin's decoding, the first layouts), and the allocator would keep those
// pages for good: a backend calls this once, when its panel is up.
void releaseFreedHeap();

}  // namespace kestavo::posix
