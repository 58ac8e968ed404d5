#pragma once
// The services the frame uses until the real ones exist, and the adapters to
// the ones that do (time system, frame timer). Each stand-in does the part of
// its service's job that the frame depends on and no more: the renderer keeps
// the mode, the design size and the letter-boxed viewport and counts what
// would be drawn; the managers count their calls. The later services replace
// them in CApplication::GetServices.
#include "core/frame/Services.h"

#include <cstdint>
#include <vector>

namespace vx::core {

class CStandInRenderer final : public IRenderer {
public:
    bool EnumerateDisplayModes() override;
    const std::vector<RendererDisplayMode>& GetDisplayModes() const override { return m_Modes; }
    void SetSourceSize(int width, int height, bool keepAspect) override;
    misc::IntVector GetSourceSize() const override { return {m_SourceWidth, m_SourceHeight}; }
    bool SetMode(bool fullscreen, bool is32Bit, int width, int height) override;
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    bool Is32Bit() const override { return m_Is32Bit; }
    bool IsFullscreen() const override { return m_IsFullscreen; }
    void RequestModeReapply(bool is32Bit) override;
    void ApplyPendingModeChange() override;
    void ReleaseDeviceResources(bool keepDevice) override { ++m_Releases; }
    bool BeginFrame() override;
    void EndFrame() override { ++m_FramesPresented; }
    void FillQuad(const misc::FloatQuad& quad, std::uint32_t color) override;
    misc::FloatRect GetViewportRect() const override { return m_Viewport; }
    misc::FloatVector GetAspectK() const override { return m_AspectK; }

    // What the frame asked for, for tests and the log.
    struct FilledQuad {
        misc::FloatQuad quad;
        std::uint32_t color;
    };
    const std::vector<FilledQuad>& GetFrameQuads() const { return m_FrameQuads; }
    int GetFramesPresented() const { return m_FramesPresented; }
    int GetReleases() const { return m_Releases; }

private:
    void UpdateAspect();

    std::vector<RendererDisplayMode> m_Modes;
    int m_SourceWidth = 1920;
    int m_SourceHeight = 1080;
    bool m_KeepAspect = true;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Is32Bit = true;
    bool m_IsFullscreen = false;
    bool m_ReapplyPending = false;
    bool m_ReapplyIs32Bit = true;
    misc::FloatRect m_Viewport;
    misc::FloatVector m_AspectK{1.0f, 1.0f};
    std::vector<FilledQuad> m_FrameQuads;
    int m_FramesPresented = 0;
    int m_Releases = 0;
};

class CStandInAudioManager final : public IAudioManager {
public:
    void Update() override { ++m_Updates; }
    void PauseAll(bool pause) override { pause ? ++m_Pauses : ++m_Resumes; }
    void SetLoadOnDemand(bool onDemand) override { m_LoadOnDemand = onDemand; }
    int m_Updates = 0, m_Pauses = 0, m_Resumes = 0;
    bool m_LoadOnDemand = true;
};

class CStandInTextureManager final : public ITextureManager {
public:
    void Update() override { ++m_Updates; }
    void SetLoadOnDemand(bool onDemand) override { m_LoadOnDemand = onDemand; }
    int m_Updates = 0;
    bool m_LoadOnDemand = true;
};

// Draws no software cursor: the system cursor stays.
class CStandInCursorManager final : public ICursorManager {
public:
    void Update() override { ++m_Updates; }
    void Draw(IRenderer&) override {}
    void Refresh() override { ++m_Refreshes; }
    void OnMouseMove(const misc::IntVector& p) override { m_LastPoint = p; }
    int m_Updates = 0, m_Refreshes = 0;
    misc::IntVector m_LastPoint;
};

// No Flash control on this system: nothing plays, so nothing pauses.
class CStandInFlashHost final : public IFlashHost {
public:
    void PauseAll(bool pause) override { pause ? ++m_Pauses : ++m_Resumes; }
    int m_Pauses = 0, m_Resumes = 0;
};

class CStandInWidgetFactory final : public IWidgetFactory {
public:
    void RegisterStandardWidgets() override { ++m_Registrations; }
    int m_Registrations = 0;
};

// The process's CTimeSystem.
class CTimeSystemService final : public ITimeService {
public:
    void Update() override;
    void Pause(bool pause) override;
    std::int32_t GetTime() const override;
    std::int32_t GetRootGroupTime() const override;
};

// The process's CFrameTimer.
class CFrameTimerPacer final : public IFramePacer {
public:
    void SetFrameRate(unsigned fps) override;
    void Wait() override;
};

// One of each of the above: the services of an application until the real
// ones take their places.
struct CStandInServices {
    CStandInRenderer renderer;
    CStandInAudioManager audio;
    CStandInTextureManager textures;
    CStandInCursorManager cursors;
    CStandInFlashHost flash;
    CStandInWidgetFactory widgets;
    CTimeSystemService time;
    CFrameTimerPacer pacer;

    FrameServices Services();
};

} // namespace vx::core
