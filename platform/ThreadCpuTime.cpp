/*
 * Reads the calling thread's processor clock as nanoseconds, or 0 when that fails.
 */
#include "platform/ThreadCpuTime.h"

#include <time.h>

namespace vx::platform {

long long GetThreadCpuNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace vx::platform
