#include "core/frame/TextureService.h"

#include "core/frame/Application.h"

namespace vx::core {

CTextureService::CTextureService(CApplication& app) : CTextureService(app, graphics::CTextureManager::Instance()) {}

CTextureService::CTextureService(CApplication& app, graphics::CTextureManager& manager) : m_App(app), m_Manager(manager)
{
}

CTextureService::~CTextureService()
{
    // The frame must not go on updating through a service that is gone.
    FrameServices& services = m_App.GetServices();
    if (services.textures == this) services.textures = nullptr;
}

void CTextureService::Install() { m_App.GetServices().textures = this; }

} // namespace vx::core
