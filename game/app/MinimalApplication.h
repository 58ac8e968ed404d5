#pragma once
// The game's application until the game's own arrives: the engine's frame with
// its window (1920x1080 fitted to the work area), the paced loop, and a quit
// on close or on a termination request.
#include "core/frame/Application.h"
#include "core/frame/RendererService.h"
#include "core/frame/StandaloneApplicationWindows.h"

#include <memory>

namespace game {

class CMinimalApplication : public vx::core::CApplication {
public:
    CMinimalApplication() = default;
    ~CMinimalApplication() override;

    bool Init() override;
    void OnWindowEvent() override;

private:
    std::unique_ptr<vx::core::CStandaloneApplicationWindows> m_Platform;
    std::unique_ptr<vx::core::CRendererService> m_Renderer;
};

} // namespace game
