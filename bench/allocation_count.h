#pragma once

#include <cstddef>

namespace kestavo::bench {

// Heap allocations made so far by the program (allocation_count.cpp).
extern std::size_t allocations;

}  // namespace kestavo::bench
