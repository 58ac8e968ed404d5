/*
 * Loads a picture's placement and texture from an object record, keeps its animation clock, draws
 * it and tests clicks against its pixels. Draw and HitTest share the position, size, angle and
 * clock, so a change to the drawing geometry usually needs its counterpart in ToPicturePixels. A
 * click passes through three steps in a fixed order: conversion to picture pixels, the bounds
 * check, then the pixel test.
 */
#include "scene/ImageObject.h"

#include "core/math/Matrix.h"
#include "core/time/TimeSystem.h"
#include "graphics/Renderer.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ObjectRecords.h"
#include "scene/Scene.h"
#include "scene/SceneLog.h"

#include <cmath>

namespace ka {

using vx::misc::FloatVector;
using vx::misc::IntVector;

bool ToPicturePixels(const FloatVector& p, const FloatVector& centre, float angle, const FloatVector& drawn,
                     const IntVector& natural, FloatVector& out)
{
    // A zero drawn size has no pixels: never a hit, and no division by it.
    if (drawn.X == 0.0f || drawn.Y == 0.0f) return false;
    // Example: centre (100, 100), drawn 200x100, natural 100x50, no angle, p (150, 100). The
    // offset is (50, 0), from the corner (150, 50), and scaled by one half (75, 25).
    FloatVector v = p - centre;
    if (IsRotated(angle)) {
        const float c = std::cos(-angle);
        const float s = std::sin(-angle);
        v = {v.X * c - v.Y * s, v.X * s + v.Y * c};
    }
    v += drawn / 2.0f;
    // Sizes are compared in whole pixels, so a picture 100 wide drawn at 100.6 is not rescaled. A
    // difference on one axis scales both.
    if (vx::misc::TruncateToInt(drawn.X) != natural.X || vx::misc::TruncateToInt(drawn.Y) != natural.Y)
        v = {static_cast<float>(natural.X) / drawn.X * v.X, static_cast<float>(natural.Y) / drawn.Y * v.Y};
    // The out parameter is written only on success, so callers must not read it after false.
    if (!std::isfinite(v.X) || !std::isfinite(v.Y)) return false;
    out = v;
    return true;
}

bool InsidePicture(const FloatVector& v, const IntVector& natural)
{
    // The far edges are excluded: in a picture 64 wide the columns run from 0 to 63, so x = 64 is
    // outside.
    return v.X >= 0.0f && v.Y >= 0.0f && v.X < static_cast<float>(natural.X) && v.Y < static_cast<float>(natural.Y);
}

bool HitTestPixel(vx::graphics::CTexture& texture, int frame, const IntVector& pixel)
{
    auto& masks = vx::graphics::CAlphaMaskTable::Instance();
    // A loaded mask table decides alone; the frame matters only for the pixel path below.
    if (masks.IsLoaded()) return masks.HitTestTexture(&texture, pixel.X, pixel.Y);
    const std::uint32_t* at = texture.GetPixelAddress(pixel.X, pixel.Y, frame);
    vx::graphics::CSurface* surface = texture.GetSurface();
    if (!at && surface && !surface->GetPixelCopy()) {
        // The first pixel test of this texture: its pixels come back from the device.
        surface->GetD3DTexture();
        // The copy must exist before it can be filled. If either step fails, the address stays
        // null and the click misses.
        if (texture.AllocatePixelCopy() && texture.ReadBackPixels())
            at = texture.GetPixelAddress(pixel.X, pixel.Y, frame);
    }
    // Alpha is the top byte: 0x01FFFFFF is a hit, 0x00FFFFFF is not.
    return at && (*at >> 24) != 0;
}

void CImageObject::LoadFromRecord(const ObjectRecord* record)
{
    // The binding comes before the null check, so a null record is passed on too, while placement
    // and image stay untouched.
    BindRecord(record);
    if (!record) return;
    const ImageObjectData data{record->Payload()};
    m_Position = data.Position();
    m_Size = data.Size();
    m_Angle = data.Angle();
    m_Color = data.Color();
    const vx::misc::CHashedString& name = data.ImageName();
    m_Image = name.IsEmpty() ? nullptr : vx::graphics::CTextureManager::Instance().GetTexture(name.CStr());
    if (!m_Image && !name.IsEmpty())
        LogRefusal("image object '%s': texture '%s' is not declared; it draws nothing", GetName().CStr(), name.CStr());
    m_Mirror = static_cast<std::uint8_t>((data.FlipH() ? kMirrorHorizontal : 0) | (data.FlipV() ? kMirrorVertical : 0));
    m_AnimationTime = 0;
}

void CImageObject::Update()
{
    if (!m_Image || !m_Image->IsAnimated()) return;
    // An object outside a scene runs on the root group. With no group at all the clock stands
    // still.
    const vx::core::CTimeGroup* group =
        GetScene() ? GetScene()->GetTimeGroup() : vx::core::CTimeSystem::Instance().GetRootGroup();
    if (group) m_AnimationTime = vx::core::time_detail::WrapAdd(m_AnimationTime, group->GetLastDelta());
}

void CImageObject::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Image) return;
    const int frame = m_Image->IsAnimated() ? m_Image->GetFrameAtTime(m_AnimationTime) : -1;
    const float w = m_Size.X;
    const float h = m_Size.Y;
    if (m_Mirror == 0 && !IsRotated(m_Angle)) {
        // The position is the centre: at (100, 50) with size 40x20 the rectangle starts at (80,
        // 40).
        renderer.DrawFrame(m_Image, {m_Position.X - w / 2.0f, m_Position.Y - h / 2.0f, w, h}, frame, m_Color);
        return;
    }
    using vx::misc::FloatMatrix;
    const float sx = (m_Mirror & kMirrorHorizontal) ? -1.0f : 1.0f;
    const float sy = (m_Mirror & kMirrorVertical) ? -1.0f : 1.0f;
    renderer.PushTransform();
    // The rectangle is drawn around the origin, so mirroring and turning act about the picture's
    // own middle before the translation moves it into place.
    renderer.MultiplyTransform(FloatMatrix::MakeScale(sx, sy) * FloatMatrix::MakeRotation(m_Angle) *
                               FloatMatrix::MakeTranslation(m_Position.X, m_Position.Y));
    renderer.DrawFrame(m_Image, {-w / 2.0f, -h / 2.0f, w, h}, frame, m_Color);
    renderer.PopTransform();
}

bool CImageObject::HitTest(const IntVector& point) const
{
    if (!m_Image) return false;
    const IntVector natural(m_Image->GetWidth(), m_Image->GetHeight());
    FloatVector v;
    // The order matters: v holds a result only when the conversion succeeded.
    if (!ToPicturePixels(FloatVector(point), m_Position, m_Angle, m_Size, natural, v) || !InsidePicture(v, natural))
        return false;
    const int frame = m_Image->GetFrameAtTime(m_AnimationTime);
    return HitTestPixel(*m_Image, frame, IntVector(v));
}

std::int32_t CImageObject::GetAnimationDuration() const
{
    const vx::graphics::TextureDeclaration* record = m_Image ? m_Image->GetRecord() : nullptr;
    return record ? record->TotalTime() : 0;
}

} // namespace ka
