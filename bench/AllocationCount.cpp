// The counting operator new of the bench binary. It stands in a file of its
// own so that no caller sees both the allocation and the std::free of the
// matching delete inlined into one function: GCC then takes the pair for a
// mismatched new and free.
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace vx::bench {

std::atomic<bool> g_CountAllocations{false};
std::atomic<long> g_Allocations{0};

} // namespace vx::bench

void* operator new(std::size_t size)
{
    if (vx::bench::g_CountAllocations.load(std::memory_order_relaxed))
        vx::bench::g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
