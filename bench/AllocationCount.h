#pragma once
// The bench binary's count of operator new calls (defined with the counting
// operator new in AllocationCount.cpp): set g_CountAllocations to count.
// While g_TrackBytes is set, the bytes allocated and not yet freed are
// counted too, and the most of them at once since ResetPeakBytes.
#include <atomic>

namespace vx::bench {

extern std::atomic<bool> g_CountAllocations;
extern std::atomic<long> g_Allocations;

extern std::atomic<bool> g_TrackBytes;
extern std::atomic<long long> g_LiveBytes;
extern std::atomic<long long> g_PeakBytes;
void ResetPeakBytes();

} // namespace vx::bench
