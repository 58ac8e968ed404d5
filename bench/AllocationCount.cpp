// The counting operator new of the bench binary. It stands in a file of its
// own so that no caller sees both the allocation and the std::free of the
// matching delete inlined into one function: GCC then takes the pair for a
// mismatched new and free.
//
// Every block carries a header of 16 bytes (so the alignment stays that of
// malloc) with the size it was tracked with, 0 when it was not, so a block
// freed after the tracking ended is still taken off.
#include "AllocationCount.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vx::bench {

std::atomic<bool> g_CountAllocations{false};
std::atomic<long> g_Allocations{0};
std::atomic<bool> g_TrackBytes{false};
std::atomic<long long> g_LiveBytes{0};
std::atomic<long long> g_PeakBytes{0};

void ResetPeakBytes() { g_PeakBytes.store(g_LiveBytes.load(std::memory_order_relaxed)); }

namespace {
constexpr std::size_t kHeader = 16;
} // namespace

} // namespace vx::bench

void* operator new(std::size_t size)
{
    using namespace vx::bench;
    if (g_CountAllocations.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    long long tracked = 0;
    if (g_TrackBytes.load(std::memory_order_relaxed)) {
        tracked = static_cast<long long>(size);
        const long long live = g_LiveBytes.fetch_add(tracked, std::memory_order_relaxed) + tracked;
        long long peak = g_PeakBytes.load(std::memory_order_relaxed);
        while (live > peak && !g_PeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    }
    *reinterpret_cast<long long*>(block) = tracked;
    return block + kHeader;
}
void operator delete(void* p) noexcept
{
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - vx::bench::kHeader;
    const long long tracked = *reinterpret_cast<long long*>(block);
    if (tracked) vx::bench::g_LiveBytes.fetch_sub(tracked, std::memory_order_relaxed);
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
