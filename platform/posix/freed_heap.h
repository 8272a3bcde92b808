#pragma once

namespace kestavo::posix {

// Gives the pages of freed heap blocks back to the system. Starting up
// frees much of what it allocates (the font configuration's parse, the
// skin's decoding, the first layouts), and the allocator would keep those
// pages for good: a backend calls this once, when its panel is up.
void releaseFreedHeap();

}  // namespace kestavo::posix
