#pragma once
// The application's cursor manager: the frame's ICursorManager forwarded to
// the engine's CCursorManager, and the manager's host (system cursor, pointer
// position, activity, full-screen state) answered from the application.
// Install puts it in place of the cursor stand-in.
#include "core/frame/Services.h"
#include "graphics/cursor/CursorManager.h"

namespace vx::core {

class CApplication;

class CCursorService final : public ICursorManager, public graphics::ICursorHost {
public:
    explicit CCursorService(CApplication& app);
    CCursorService(CApplication& app, graphics::CCursorManager& manager);
    ~CCursorService() override;
    CCursorService(const CCursorService&) = delete;
    CCursorService& operator=(const CCursorService&) = delete;

    // Makes this the application's cursor manager and the manager's host.
    void Install();

    graphics::CCursorManager& GetManager() { return m_Manager; }

    // ---- ICursorManager ----
    void Update() override { m_Manager.Update(); }
    // The software cursor needs the engine's renderer; any other draws none.
    void Draw(IRenderer& renderer) override;
    void Refresh() override { m_Manager.Refresh(); }
    void OnMouseMove(const misc::IntVector& designPoint) override { m_Manager.OnMouseMove(designPoint); }

    // ---- graphics::ICursorHost ----
    void SetSystemCursor(const CCursorDescription& cursor, bool showNow) override;
    void ShowSystemCursor(bool show) override;
    bool GetCursorClientPosition(misc::IntVector& client) override;
    bool IsApplicationActive() override;
    bool IsFullscreen() override;

private:
    CApplication& m_App;
    graphics::CCursorManager& m_Manager;
};

} // namespace vx::core
