/*
 * Builds the shared generator on first use, with seed 1.
 */
#include "core/misc/Random.h"

namespace vx::core {

CRandom& CRandom::Instance()
{
    static CRandom instance;
    return instance;
}

} // namespace vx::core
