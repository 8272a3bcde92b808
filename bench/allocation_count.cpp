// Counts every heap allocation of the benchmark that links it: the global
// operator new is replaced for the whole program.
#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

namespace kestavo::bench {

std::size_t allocations = 0;

}  // namespace kestavo::bench

void* operator new(std::size_t size) {
    ++kestavo::bench::allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
