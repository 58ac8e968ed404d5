/*
 * Caps the engine's frame delta, so a 250 ms frame counts as 100 and a 16 ms one stays 16.
 */
#include "game/play/FrameTime.h"

#include "core/time/TimeSystem.h"

namespace game {

namespace {
constexpr std::int32_t kMaxFrameDeltaMs = 100;
} // namespace

std::int32_t GetFrameDeltaMs()
{
    const std::int32_t delta = vx::core::CTimeSystem::Instance().GetFrameDelta();
    return delta > kMaxFrameDeltaMs ? kMaxFrameDeltaMs : delta;
}

} // namespace game
