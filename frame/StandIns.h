#pragma once
// The service the frame uses until the real one exists: the Flash host. It
// does the part of its service's job that the frame depends on and no more
// (it counts its calls). The service replaces it in CApplication::GetServices
// when it lands.
#include "frame/Services.h"

namespace vx::core {

// No Flash control on this system: nothing plays, so nothing pauses.
class CStandInFlashHost final : public IFlashHost {
public:
    void PauseAll(bool pause) override { pause ? ++m_Pauses : ++m_Resumes; }
    int m_Pauses = 0, m_Resumes = 0;
};

// The services of an application until the real ones take their places.
struct CStandInServices {
    CStandInFlashHost flash;
};

} // namespace vx::core
