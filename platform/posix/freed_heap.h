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

// The same once each time the lock comes to hold or ends, when the loop
// next sleeps with nothing due: taking the lock frees much that it used
// for a moment (the cursor theme, the covers' first pictures, the
// compositor's replies), in blocks between live ones, and their pages
// would stay dirty for as long as the lock.
class SettledHeap {
public:
    // Before each wait: whether the lock holds now, and whether the wait
    // has no end.
    void beforeWait(bool lockHeld, bool idle);

private:
    bool lockHeld_ = false;
    bool due_ = false;
};

}  // namespace kestavo::posix
