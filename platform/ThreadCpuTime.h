#pragma once
// The processor time the calling thread has used, for measurements that must
// not count the time a busy machine keeps the thread waiting.
namespace vx::platform {

// Nanoseconds of processor time of the calling thread since it started.
long long GetThreadCpuNs();

} // namespace vx::platform
