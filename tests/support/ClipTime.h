#pragma once
// The time a clip stands at, as its first object counts it: a started clip's
// time moves with the clock, a held one's stays.
#include "anim/Clip.h"

#include <cstdint>

namespace vx::test {

// -1 for a clip without objects.
inline std::int32_t ClipTime(const misc::anim::CClip& clip)
{
    const misc::anim::CClip::ObjectRange first = clip.GetConstObjects();
    return first.IsAtEnd() ? -1 : first->GetTime();
}

} // namespace vx::test
