#pragma once
// The services the frame uses until the real ones exist: the audio manager
// and the Flash host. Each does the part of its service's
// job that the frame depends on and no more (they count their calls). The
// services replace them in CApplication::GetServices when they land.
#include "frame/Services.h"

namespace vx::core {

class CStandInAudioManager final : public IAudioManager {
public:
    void Update() override { ++m_Updates; }
    void PauseAll(bool pause) override { pause ? ++m_Pauses : ++m_Resumes; }
    void SetLoadOnDemand(bool onDemand) override { m_LoadOnDemand = onDemand; }
    int m_Updates = 0, m_Pauses = 0, m_Resumes = 0;
    bool m_LoadOnDemand = true;
};

// No Flash control on this system: nothing plays, so nothing pauses.
class CStandInFlashHost final : public IFlashHost {
public:
    void PauseAll(bool pause) override { pause ? ++m_Pauses : ++m_Resumes; }
    int m_Pauses = 0, m_Resumes = 0;
};

// One of each: the services of an application until the real ones take their places.
struct CStandInServices {
    CStandInAudioManager audio;
    CStandInFlashHost flash;
};

} // namespace vx::core
