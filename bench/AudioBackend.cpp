// OpenAL Soft reads ALSOFT_DRIVERS once per process, when the first device
// opens. The frame-loop benchmark's application opens OpenAL long before the
// sound benchmarks run, so the backend is chosen here, before main: the null
// backend, which every machine has and whose timing does not hang on a sound
// card.
#include "platform/Process.h"

namespace {

[[maybe_unused]] const bool g_NullAudioBackend = vx::platform::SetEnvironmentVariable("ALSOFT_DRIVERS", "null");

} // namespace
