// Built as the release build builds the engine: without asserts.
#undef VX_ENABLE_ASSERTS
#ifndef NDEBUG
#define NDEBUG
#endif
#include "core/diag/Assert.h"

static_assert(VX_ASSERTS_ENABLED == 0, "release code has no asserts");

namespace vx::test {

bool ReleaseAssertRuns(int& evaluated)
{
    VX_ASSERT(++evaluated < 0 && "never evaluated in release code");
    return true;
}

} // namespace vx::test
