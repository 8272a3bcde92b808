#pragma once

namespace kestavo::posix {

// Closes the process's memory to every other program of the same user: no
// ptrace, no /proc/PID/mem, no core file. A locked panel holds the
// password's keyed hash and its key side by side, and with them a guess can
// be tried offline. Called first thing in main, before any password exists;
// if the kernel refuses, the user is told.
void keepMemoryPrivate();

}  // namespace kestavo::posix
