/*
 * Holds what the videos share: the texture a frame is drawn from, the play time and the choice of
 * decoder by file name. A video makes its surface once with EnsureSurface, passes finished frames
 * to UploadFrame and draws through DrawFrameTexture; ReleaseSurface undoes this. The create
 * functions at the end build the object, open it and report a failure.
 */
#include "video/Video.h"

#include "core/diag/MessageBox.h"
#include "core/time/TimeSystem.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "video/TheoraVideo.h"
#include "video/WebMVideo.h"

#include <cstring>

namespace vx::graphics {

void CVideo::Draw(CRenderer& renderer, float x, float y, float width, float height)
{
    DrawTinted(renderer, x, y, width, height, misc::Color());
}

void CVideo::DrawNatural(CRenderer& renderer, float x, float y)
{
    DrawTinted(renderer, x, y, -1.0f, -1.0f, misc::Color());
}

void CVideo::DrawFrameTexture(CRenderer& renderer, float x, float y, float width, float height,
                              const misc::Color& color)
{
    if (!m_Surface) return;
    if (width < 0.0f) width = static_cast<float>(m_Surface->GetWidth());
    if (height < 0.0f) height = static_cast<float>(m_Surface->GetHeight());
    renderer.DrawFrame(&m_Texture, misc::FloatRect(x, y, width, height), 0, color);
}

bool CVideo::EnsureSurface(int width, int height)
{
    // A surface that exists is kept whatever size is asked for, so a frame of another size needs
    // ReleaseSurface first.
    if (m_Surface) return true;
    if (width <= 0 || height <= 0) return false;
    m_Surface = CTextureManager::Instance().CreateSurface(width, height);
    if (!m_Surface) return false;
    m_Texture.CreateFromSurface(m_Surface);
    return true;
}

void CVideo::ReleaseSurface()
{
    if (!m_Surface) return;
    // The handle is emptied before the manager is asked to drop unused surfaces; otherwise it
    // would still refer to this one.
    m_Texture = CTexture();
    m_Surface = nullptr;
    CTextureManager::Instance().RemoveUnusedSurfaces();
}

void CVideo::UploadFrame(const std::uint32_t* pixels)
{
    if (m_Surface && pixels) m_Surface->Upload(pixels, m_Surface->GetWidth(), m_Surface->GetHeight());
}

bool CTimedVideo::StepPlayTime()
{
    if (m_PauseCount > 0) return false;
    const std::int32_t delta = core::CTimeSystem::Instance().GetFrameDelta();
    // A zero or negative delta leaves the time alone. Added to a time of 0, a delta of -5 would
    // wrap to 4294967291, far past the end of a video.
    if (delta > 0) m_Time += static_cast<std::uint32_t>(delta);
    return true;
}

int CVideo::SurfaceWidth() const { return m_Surface ? m_Surface->GetWidth() : 0; }
int CVideo::SurfaceHeight() const { return m_Surface ? m_Surface->GetHeight() : 0; }

namespace {

// The match may sit anywhere in the path, so "a.ogv.webm" counts as Theora. A null path goes to
// WebM.
bool IsTheoraPath(const char* path) { return path && std::strstr(path, ".ogv") != nullptr; }
// Keeps a null path from reaching %s in the message.
const char* Text(const char* path) { return path ? path : ""; }

// The video opened on the paths; a failed open shows the message with them.
template <typename Video, typename... Paths>
CVideo* OpenOrReport(bool* success, const char* format, Paths... paths)
{
    if (success) *success = true;
    auto* video = new Video();
    if (!video->Open(paths...)) {
        diag::ShowFormattedMessage("Error", format, Text(paths)...);
        if (success) *success = false;
    }
    return video;
}

} // namespace

CVideo* CreateOpaqueVideo(const char* path, bool* success)
{
    if (IsTheoraPath(path))
        return OpenOrReport<CTheoraOpaqueVideo>(success, "Can't load opaque Theora video: %s", path);
    return OpenOrReport<CWebMOpaqueVideo>(success, "Can't load opaque WebM video: %s", path);
}

CVideo* CreateTranslucentVideo(const char* colorPath, const char* alphaPath, bool* success)
{
    if (IsTheoraPath(colorPath))
        return OpenOrReport<CTheoraTranslucentVideo>(success, "Can't load translucent Theora video: '%s' and '%s'",
                                                     colorPath, alphaPath);
    return OpenOrReport<CWebMTranslucentVideo>(success, "Can't load translucent WebM video: '%s' and '%s'", colorPath,
                                               alphaPath);
}

} // namespace vx::graphics
