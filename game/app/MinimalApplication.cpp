#include "game/app/MinimalApplication.h"

#include "core/log/Log.h"
#include "platform/WindowMessages.h"

namespace game {

CMinimalApplication::~CMinimalApplication()
{
    // The platform layer outlives the frame's use of it.
    Shutdown();
}

bool CMinimalApplication::Init()
{
    m_Platform = std::make_unique<vx::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Platform.get());
    // The real renderer takes the stand-in's place before anything is drawn.
    m_Renderer = std::make_unique<vx::core::CRendererService>(*this);
    m_Renderer->Install();
    GetRenderer()->SetSourceSize(1920, 1080, true);
    SetFrameRate(60);
    if (!CApplication::Init()) return false;
    SetScreenMode(false, true, 1920, 1080);
    // The start-up is on disk before the loop begins.
    vx::core::CLog::Instance().Flush();
    return true;
}

void CMinimalApplication::OnWindowEvent()
{
    // Closing asks to quit; the window stays until Shutdown.
    vx::core::CSystemIntegration* system = GetSystemIntegration();
    if (system && !IsShutDown() && system->GetCurrentEvent().message == vx::platform::WM_CLOSE) {
        RequestQuit();
        return;
    }
    CApplication::OnWindowEvent();
}

} // namespace game
