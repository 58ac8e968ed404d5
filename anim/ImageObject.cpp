/*
 * Draws one texture as a quad of a clip, still or animated. Position, corners, rotation and flip
 * flags are gathered in m_Box and m_Flags, and a setter that really changes one marks m_Dirty;
 * Render then has GetDrawnQuad rebuild the cached corners once. Update gathers the frame time that
 * picks the picture of an animated texture.
 */
#include "anim/ImageObject.h"

#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <utility>

namespace vx::misc::anim {

namespace {

bool QuadIsNear(const FloatQuad& a, const FloatQuad& b)
{
    for (int i = 0; i < 4; ++i)
        if (!a[i].IsNear(b[i], 0.1f)) return false;
    return true;
}

} // namespace

CImageObject::CImageObject(const char* texture)
{
    SetTexture(texture);
    ResetQuad();
}

void CImageObject::SetTexture(const char* name)
{
    m_Texture = (name && *name) ? graphics::CTextureManager::Instance().GetTexture(name) : nullptr;
}

const CHashedString& CImageObject::GetResourceName() const
{
    if (m_Texture && m_Texture->GetRecord()) {
        if (const CHashedString* id = m_Texture->GetRecord()->Id()) return *id;
    }
    return EmptyClipName();
}

void CImageObject::Update() { m_FrameTime += core::CTimeSystem::Instance().GetFrameDelta(); }

void CImageObject::SetPosition(const FloatVector& position)
{
    // Compared with the stored position, not the last one asked for, so slow movement isn't lost:
    // from 0, steps to 0.04 and 0.08 are ignored and 0.12 is taken.
    if (position.IsNear(m_Box.Position, 0.1f)) return;
    m_Box.Position = position;
    m_Dirty = true;
}

void CImageObject::SetQuad(const FloatQuad& corners)
{
    if (QuadIsNear(corners, m_Box.Corners)) return;
    m_Box.Corners = corners;
    m_Dirty = true;
}

void CImageObject::ResetQuad()
{
    // Without a texture there is no size to take, so the present corners stay.
    if (!m_Texture) return;
    const float w = float(m_Texture->GetWidth());
    const float h = float(m_Texture->GetHeight());
    SetQuad(FloatQuad(-w / 2.0f, -h / 2.0f, w, h));
}

void CImageObject::SetRotation(float rotation)
{
    if (FloatAbs(rotation - m_Box.Rotation) <= 0.001f) return;
    m_Box.Rotation = rotation;
    m_Dirty = true;
}

void CImageObject::SetFlags(std::uint32_t flags)
{
    // Only the low eight bits are kept: 0x101 is stored as 0x01, and compared as such.
    const auto value = static_cast<std::uint8_t>(flags);
    if (value == m_Flags) return;
    m_Flags = value;
    m_Dirty = true;
}

void CImageObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    SetTexture(track.Image().Texture.CStr());
    CClipObject::LoadFromTrack(track, helper);
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_FrameTime = 0;
}

const FloatQuad& CImageObject::GetDrawnQuad()
{
    if (m_Dirty) {
        // The swaps must start from a fresh quad; repeated on the cached one they would undo
        // themselves.
        m_Quad = m_Box.WorldQuad();
        // Swapping corners mirrors the texture inside the unchanged outline.
        if (m_Flags & kFlipVertically) {
            std::swap(m_Quad[0], m_Quad[3]);
            std::swap(m_Quad[1], m_Quad[2]);
        }
        // With both flags, corners 0 1 2 3 become 3 2 1 0 and then 2 3 0 1, a half turn.
        if (m_Flags & kFlipHorizontally) {
            std::swap(m_Quad[0], m_Quad[1]);
            std::swap(m_Quad[3], m_Quad[2]);
        }
        m_Dirty = false;
    }
    return m_Quad;
}

void CImageObject::Render(graphics::CRenderer& renderer)
{
    if (!IsVisible() || !m_Texture) return;
    const FloatQuad& quad = GetDrawnQuad();
    if (m_Additive) {
        renderer.PushBlendMode();
        renderer.SetBlendMode(graphics::CRenderer::BlendAdditive);
    }
    if (m_Texture->IsAnimated())
        renderer.DrawFrameQuad(m_Texture, quad, m_Texture->GetFrameAtTime(m_FrameTime), m_Color);
    else
        renderer.DrawTextureQuad(m_Texture, quad, m_Texture->GetFirstPartRect(), m_Color);
    if (m_Additive) renderer.PopBlendMode();
}

} // namespace vx::misc::anim
