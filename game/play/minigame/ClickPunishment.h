#pragma once
// The misclick punishment of a hidden-object scene: five misses in a row,
// each at most 500 ms after the one before, hide the cursor and show the
// clip "clip_punishment" for 8000 ms, during which the scene swallows every
// click. Times are the time system's (CTimeSystem::GetTime).
#include "anim/Clip.h"

#include <cstdint>

namespace vx::misc {
struct IntVector;
} // namespace vx::misc

namespace game {

class CClickPunishment {
public:
    static constexpr std::int32_t kMissGapMs = 500;
    static constexpr std::int32_t kMisses = 5;
    static constexpr std::int32_t kDurationMs = 8000;

    CClickPunishment();
    // A punishment cut short by the scene's end shows the cursor again.
    ~CClickPunishment();
    CClickPunishment(const CClickPunishment&) = delete;
    CClickPunishment& operator=(const CClickPunishment&) = delete;

    void OnMissClick(const vx::misc::IntVector& point);
    // The count starts again; the cursor shows.
    void Reset();
    bool IsActive() const { return m_Active; }
    void Update();
    void Draw(vx::graphics::CRenderer& renderer);

    std::int32_t GetMissCount() const { return m_MissCount; }
    bool IsShown() const { return m_Shown; }

private:
    void Start(std::int32_t now);

    vx::misc::anim::CClip m_Clip;
    bool m_Shown = false;
    std::int32_t m_StartTime = 0;
    std::int32_t m_LastMissTime = 0;
    std::int32_t m_MissCount = 0;
    bool m_Active = false;
};

} // namespace game
