/*
 * Passes calls both ways between the application's frame and the cursor manager: the frame updates
 * and draws through it, and the manager asks it for the system cursor, pointer position and
 * application state. Install connects both sides and the destructor disconnects them, so the
 * application and the manager must outlive the service. The system integration and renderer are
 * looked up on each call, so a replacement takes effect at once.
 */
#include "core/frame/CursorService.h"

#include "core/frame/Application.h"
#include "core/frame/RendererService.h"

namespace vx::core {

CCursorService::CCursorService(CApplication& app) : CCursorService(app, graphics::CCursorManager::Instance()) {}

CCursorService::CCursorService(CApplication& app, graphics::CCursorManager& manager) : m_App(app), m_Manager(manager)
{
}

CCursorService::~CCursorService()
{
    // Neither the frame nor the manager may go on calling a service that is gone.
    FrameServices& services = m_App.GetServices();
    // Each link is cleared just if it still points here, so a successor installed meanwhile stays
    // connected.
    if (services.cursors == this) services.cursors = nullptr;
    if (m_Manager.GetHost() == this) m_Manager.SetHost(nullptr);
}

void CCursorService::Install()
{
    m_App.GetServices().cursors = this;
    m_Manager.SetHost(this);
}

void CCursorService::Draw(IRenderer& renderer)
{
    if (auto* service = dynamic_cast<CRendererService*>(&renderer)) m_Manager.Draw(service->GetRenderer());
}

void CCursorService::SetSystemCursor(const CCursorDescription& cursor, bool showNow)
{
    if (CSystemIntegration* system = m_App.GetSystemIntegration()) system->SetCursor(cursor, showNow);
}

void CCursorService::ShowSystemCursor(bool show)
{
    if (CSystemIntegration* system = m_App.GetSystemIntegration()) system->ShowCursor(show);
}

bool CCursorService::GetCursorClientPosition(misc::IntVector& client)
{
    CSystemIntegration* system = m_App.GetSystemIntegration();
    if (!system) return false;
    // The position arrives in screen coordinates and is converted in place, so the order matters.
    system->GetCursorPosition(client);
    system->ScreenToClient(client);
    return true;
}

bool CCursorService::IsApplicationActive() { return m_App.IsActive(); }

bool CCursorService::IsFullscreen()
{
    const IRenderer* renderer = m_App.GetRenderer();
    return renderer && renderer->IsFullscreen();
}

} // namespace vx::core
