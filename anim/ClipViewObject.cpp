/*
 * Lets one clip play inside another: a clip name is resolved into m_Clip, and the play, time, mute
 * and sound calls go first to the CClipObject base and then to that nested clip. Size passes
 * through as quads centred on (0, 0), of which only width and height are kept.
 */
#include "anim/ClipViewObject.h"

#include "core/math/MathUtil.h"

namespace vx::misc::anim {

CClipViewObject::CClipViewObject(const char* clip)
{
    ClipName name(clip ? clip : "");
    name.ComputeHash();
    SetClip(name);
}

void CClipViewObject::SetClip(const CHashedString& name)
{
    m_ClipName.AssignString(name);
    m_ClipName.ComputeHash();
    m_Clip.Load(m_ClipName, true);
}

void CClipViewObject::Render(graphics::CRenderer& renderer)
{
    if (IsVisible()) m_Clip.Render(renderer);
}

void CClipViewObject::SetQuad(const FloatQuad& corners)
{
    // Only the extent between corners 0 and 2 is kept: (-30, -20) and (30, 20) give 60 by 40, and
    // so would the same corners shifted or mirrored.
    m_Clip.SetSize({FloatAbs(corners[2].X - corners[0].X), FloatAbs(corners[2].Y - corners[0].Y)});
}

FloatQuad CClipViewObject::GetQuad() const
{
    const FloatVector& size = m_Clip.GetSize();
    return FloatQuad(-size.X / 2.0f, -size.Y / 2.0f, size.X, size.Y);
}

void CClipViewObject::ResetQuad()
{
    const FloatVector size = m_Clip.GetNaturalSize();
    SetQuad(FloatQuad(-size.X / 2.0f, -size.Y / 2.0f, size.X, size.Y));
}

void CClipViewObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    // The nested clip is loaded before the base reads the track, so anything the base sets through
    // the virtual setters lands on the new clip.
    SetClip(track.ClipView().Clip.Name());
    CClipObject::LoadFromTrack(track, helper);
}

void CClipViewObject::SetMuted(bool muted)
{
    CClipObject::SetMuted(muted);
    m_Clip.SetMuted(muted);
}

void CClipViewObject::StopSounds()
{
    CClipObject::StopSounds();
    m_Clip.StopSounds();
}

void CClipViewObject::SeekTo(std::int32_t time, bool apply, const CObjectTransform& transform)
{
    CClipObject::SeekTo(time, apply, transform);
    m_Clip.SeekTo(time);
}

void CClipViewObject::SetTime(std::int32_t time, bool apply, const CObjectTransform& transform)
{
    CClipObject::SetTime(time, apply, transform);
    m_Clip.SetTime(time);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_Clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_Clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_Clip.Stop();
}

} // namespace vx::misc::anim
