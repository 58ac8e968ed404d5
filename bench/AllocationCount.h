#pragma once
// The bench binary's count of operator new calls (defined with the counting
// operator new in AllocationCount.cpp): set g_CountAllocations to count.
#include <atomic>

namespace vx::bench {

extern std::atomic<bool> g_CountAllocations;
extern std::atomic<long> g_Allocations;

} // namespace vx::bench
