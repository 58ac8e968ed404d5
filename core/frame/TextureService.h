#pragma once
// The application's texture manager: the frame's ITextureManager forwarded to
// the engine's CTextureManager, so that each frame's update loads queued
// surfaces and Init passes "all_on_demand" on. Install puts it in place of the
// texture stand-in.
#include "core/frame/Services.h"
#include "graphics/texture/TextureManager.h"

namespace vx::core {

class CApplication;

class CTextureService final : public ITextureManager {
public:
    explicit CTextureService(CApplication& app);
    CTextureService(CApplication& app, graphics::CTextureManager& manager);
    ~CTextureService() override;
    CTextureService(const CTextureService&) = delete;
    CTextureService& operator=(const CTextureService&) = delete;

    // Makes this the application's texture manager (before Init, which passes
    // the on-demand setting).
    void Install();

    graphics::CTextureManager& GetManager() { return m_Manager; }

    // ---- ITextureManager ----
    void Update() override { m_Manager.Update(); }
    void SetLoadOnDemand(bool onDemand) override { m_Manager.SetLoadOnDemand(onDemand); }

private:
    CApplication& m_App;
    graphics::CTextureManager& m_Manager;
};

} // namespace vx::core
