/*
 * Keeps a renderer's mode, design size and viewport without touching a device, and passes time and
 * pacing calls to the process-wide CTimeSystem and CFrameTimer. Design size and mode may be set in
 * either order: both end in UpdateAspect, which computes the viewport once a mode has given a size
 * and hands it to the window manager. In each frame BeginFrame empties the quad list and FillQuad
 * adds to it.
 */
#include "core/frame/StandIns.h"

#include "core/frame/Application.h"
#include "core/frame/WindowManager.h"
#include "core/time/FrameTimer.h"
#include "core/time/TimeSystem.h"
#include "platform/Window.h"

#include <algorithm>

namespace vx::core {

bool CStandInRenderer::EnumerateDisplayModes()
{
    // Emptied first, so a repeated call does not list modes twice.
    m_Modes.clear();
    for (const platform::DisplayMode& m : platform::EnumerateDisplayModes())
        m_Modes.push_back({m.width, m.height, m.bitsPerPixel == 32});
    return !m_Modes.empty();
}

void CStandInRenderer::SetSourceSize(int width, int height, bool keepAspect)
{
    // At least 1, since UpdateAspect divides by both.
    m_SourceWidth = std::max(1, width);
    m_SourceHeight = std::max(1, height);
    m_KeepAspect = keepAspect;
    UpdateAspect();
}

bool CStandInRenderer::SetMode(bool fullscreen, bool is32Bit, int width, int height)
{
    // A refused size leaves the previous mode and a pending reapply untouched.
    if (width <= 0 || height <= 0) return false;
    m_IsFullscreen = fullscreen;
    m_Is32Bit = is32Bit;
    m_Width = width;
    m_Height = height;
    m_ReapplyPending = false;
    UpdateAspect();
    return true;
}

void CStandInRenderer::RequestModeReapply(bool is32Bit)
{
    m_ReapplyPending = true;
    m_ReapplyIs32Bit = is32Bit;
}

void CStandInRenderer::ApplyPendingModeChange()
{
    if (!m_ReapplyPending) return;
    // Cleared before the full-screen test, so a request made in full screen is dropped, not kept
    // for a later return to a window.
    m_ReapplyPending = false;
    // Only a window follows the display; full screen keeps its mode.
    if (m_IsFullscreen) return;
    if (CApplication* app = CApplication::Instance()) {
        int w = 0, h = 0;
        app->GetScreenModeSize(w, h);
        app->SetScreenMode(false, m_ReapplyIs32Bit, w, h);
    }
}

bool CStandInRenderer::BeginFrame()
{
    // The last frame's quads stay readable after EndFrame until this point.
    m_FrameQuads.clear();
    return m_Width > 0 && m_Height > 0;
}

void CStandInRenderer::FillQuad(const misc::FloatQuad& quad, std::uint32_t color)
{
    // A fully transparent colour draws nothing.
    if ((color >> 24) == 0) return;
    m_FrameQuads.push_back({quad, color});
}

void CStandInRenderer::UpdateAspect()
{
    if (m_Width <= 0 || m_Height <= 0) return;
    const float sx = static_cast<float>(m_Width) / static_cast<float>(m_SourceWidth);
    const float sy = static_cast<float>(m_Height) / static_cast<float>(m_SourceHeight);
    if (m_KeepAspect) {
        // The smaller scale fits both axes: 1920x1080 in a 1280x1024 window gives min(0.667,
        // 0.948), a 1280x720 picture with 152 pixels above and below.
        const float k = std::min(sx, sy);
        m_AspectK = {k, k};
    } else {
        m_AspectK = {sx, sy};
    }
    const float w = static_cast<float>(m_SourceWidth) * m_AspectK.X;
    const float h = static_cast<float>(m_SourceHeight) * m_AspectK.Y;
    m_Viewport = {(static_cast<float>(m_Width) - w) * 0.5f, (static_cast<float>(m_Height) - h) * 0.5f, w, h};
    if (CApplication* app = CApplication::Instance())
        if (CWindowManager* wm = app->GetWindowManager()) wm->SetViewport(m_Viewport, m_AspectK);
}

void CTimeSystemService::Update() { CTimeSystem::Instance().Update(); }
void CTimeSystemService::Pause(bool pause) { CTimeSystem::Instance().Pause(pause); }
std::int32_t CTimeSystemService::GetTime() const { return CTimeSystem::Instance().GetTime(); }
std::int32_t CTimeSystemService::GetRootGroupTime() const { return CTimeSystem::Instance().GetRootGroupTime(); }

void CFrameTimerPacer::SetFrameRate(unsigned fps) { CFrameTimer::Instance().SetFrameRate(fps); }
void CFrameTimerPacer::Wait() { CFrameTimer::Instance().Wait(); }

FrameServices CStandInServices::Services()
{
    // Points into this object, which must outlive the result; system stays null.
    FrameServices s;
    s.renderer = &renderer;
    s.audio = &audio;
    s.textures = &textures;
    s.cursors = &cursors;
    s.flash = &flash;
    s.widgets = &widgets;
    s.time = &time;
    s.pacer = &pacer;
    return s;
}

} // namespace vx::core
