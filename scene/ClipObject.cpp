/*
 * Plays an animation clip as a scene object and finds clicks on it. Update, Draw, LoadState and
 * the precise hit test first go through PrepareOnce, which brings the clip to its starting state a
 * single time. A hit test turns the scene point into the clip's natural coordinates, and
 * HitTestClip then carries it down through nested clips to the pixels of image objects. The
 * playing, precise and prepared marks share m_State.
 */
#include "scene/ClipObject.h"

#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "anim/ObjectTransform.h"
#include "graphics/texture/Texture.h"
#include "scene/ImageObject.h"
#include "scene/ObjectRecords.h"
#include "scene/SceneLog.h"

#include <cmath>
#include <cstring>

namespace ka {

using vx::misc::FloatVector;
using vx::misc::IntVector;
namespace anim = vx::misc::anim;

namespace {

// Written as a negated comparison so that a NaN size counts as tiny as well. Callers rely on this
// before they divide by the size.
bool IsTiny(const FloatVector& size) { return !(std::fabs(size.X) > 0.1f) || !(std::fabs(size.Y) > 0.1f); }

// The point in the pixels of an image object's texture, when it lies on them.
bool HitTestImageChild(const anim::CImageObject& image, const FloatVector& q)
{
    vx::graphics::CTexture* texture = image.GetTexture();
    if (!texture || !image.GetOrientedBox().Contains(q)) return false;
    const vx::misc::FloatQuad quad = image.GetQuad();
    const float w = std::fabs(quad[2].X - quad[0].X);
    const float h = std::fabs(quad[2].Y - quad[0].Y);
    if (!(w > 0.1f) || !(h > 0.1f)) return false;
    const int iw = texture->GetWidth();
    const int ih = texture->GetHeight();
    // Undoes the rotation about the image's centre, then scales to texture pixels and moves the
    // origin to the corner. For a texture 64 wide shown 128 wide, a point 32 right of the centre
    // becomes 32 * 0.5 + 32 = 48.
    FloatVector r = anim::Rotate(q - image.GetPosition(), -image.GetRotation());
    r = {r.X * (static_cast<float>(iw) / w) + static_cast<float>(iw / 2),
         r.Y * (static_cast<float>(ih) / h) + static_cast<float>(ih / 2)};
    const IntVector natural(iw, ih);
    if (!InsidePicture(r, natural)) return false;
    // Tests the frame shown at the image's current time, so the answer can change while an
    // animated texture plays.
    return HitTestPixel(*texture, texture->GetFrameAtTime(image.GetFrameTime()), IntVector(r));
}

} // namespace

bool HitTestClip(const anim::CClip& clip, const FloatVector& point)
{
    if (IsTiny(clip.GetSize())) return false;
    for (anim::CClip::ObjectRange it = clip.GetConstObjects(); !it.IsAtEnd(); it.Next()) {
        const anim::CClipObject& child = *it.Get();
        if (!child.IsVisible()) continue;
        const char* kind = child.GetTypeName();
        // The type name decides the static_cast below, so a name must stay tied to its class.
        // Children of other kinds take no hits.
        if (std::strcmp(kind, "clip") == 0) {
            if (!child.HitTest(point)) continue;
            const anim::CClip& nested = static_cast<const anim::CClipViewObject&>(child).GetClip();
            if (IsTiny(nested.GetSize())) continue;
            const FloatVector natural = nested.GetNaturalSize();
            // Moves the point into the nested clip's natural coordinates, whose origin is a corner
            // and not the centre. With a natural width of 200 shown at 100, a point 25 right of
            // the centre becomes 50, then 150 after adding half the width.
            FloatVector r = anim::Rotate(point - nested.GetPosition(), -nested.GetRotation());
            r = {r.X * (natural.X / nested.GetSize().X), r.Y * (natural.Y / nested.GetSize().Y)};
            // A miss does not end the search, since a later child may still be hit.
            if (HitTestClip(nested, r + natural / 2.0f)) return true;
        } else if (std::strcmp(kind, "image") == 0) {
            if (HitTestImageChild(static_cast<const anim::CImageObject&>(child), point)) return true;
        }
    }
    return false;
}

void CClipObject::LoadFromRecord(const ObjectRecord* record)
{
    BindRecord(record);
    // Clears the prepared mark too, so the newly loaded clip is prepared again before use.
    m_State = 0;
    if (!record) return;
    const ClipObjectData data{record->Payload()};
    const vx::misc::CHashedString& name = data.ClipName();
    if (!m_Clip.Load(name, true))
        LogRefusal("clip object '%s': clip '%s' is not in the clip table; it shows nothing", GetName().CStr(),
                   name.CStr());
    if (data.UseAlpha()) m_State |= kPrecise;
    if (data.Animation()) m_State |= kPlaying;
    // Loading a clip resets its placement, so these values have to be set after Load.
    m_Clip.SetColor(data.Color());
    m_Clip.SetPosition(data.Position());
    m_Clip.SetSize(data.Size());
    m_Clip.SetRotation(data.Angle());
    if (data.FlipH()) m_Clip.AddFlags(anim::CClipObject::kFlipHorizontally);
    if (data.FlipV()) m_Clip.AddFlags(anim::CClipObject::kFlipVertically);
}

void CClipObject::Prepare()
{
    m_State |= kPrepared;
    // The clip's own mute setting is saved and put back at the end, so a clip muted beforehand
    // stays muted.
    const bool muted = m_Clip.IsMuted();
    m_Clip.SetMuted(true);
    m_Clip.SeekTo(0);
    if (IsPlaying()) {
        // Durations of 400 and 900 move the clip to 900, where both one-shots have ended. Without
        // one-shots the value is -1 and the clip stays at 0.
        const std::int32_t once = GetOnceDuration();
        if (once > 0) m_Clip.SetTime(once);
    }
    // Must come before the mute setting is restored, or sounds started by the jump could become
    // audible.
    m_Clip.StopSounds();
    m_Clip.SetMuted(muted);
}

void CClipObject::Update()
{
    PrepareOnce();
    if (IsPlaying()) m_Clip.Update();
}

void CClipObject::Draw(vx::graphics::CRenderer& renderer)
{
    PrepareOnce();
    m_Clip.Render(renderer);
}

bool CClipObject::HitTest(const IntVector& point) const
{
    const FloatVector natural = m_Clip.GetNaturalSize();
    const IntVector pixels(natural);
    FloatVector v;
    // A clip with no natural size, such as an empty one, takes no clicks.
    if (pixels.X == 0 || pixels.Y == 0 ||
        !ToPicturePixels(FloatVector(point), m_Clip.GetPosition(), m_Clip.GetRotation(), m_Clip.GetSize(), pixels, v))
        return false;
    if (!(v.X >= 0.0f && v.Y >= 0.0f && v.X < natural.X && v.Y < natural.Y)) return false;
    if (!IsPrecise()) return true;
    // The pixel test depends on the clip's current time, so the clip must be prepared first, even
    // in this const method.
    PrepareOnce();
    return HitTestClip(m_Clip, v);
}

void CClipObject::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt64(GetGuid());
    writer.WriteInt32(GetFlags() | (IsPlaying() ? kSavedPlayingBit : 0));
}

bool CClipObject::LoadState(CSaveReader& reader)
{
    if (reader.ReadInt64() != GetGuid() || reader.Failed()) return false;
    const std::int32_t word = reader.ReadInt32();
    if (reader.Failed()) return false;
    // The playing mark must be set before PrepareOnce, because Prepare reads it to decide whether
    // one-shots jump to their end. A word of 0x40000005 gives playing and flags 5.
    m_State = static_cast<std::uint8_t>((word & kSavedPlayingBit) ? (m_State | kPlaying) : (m_State & ~kPlaying));
    SetFlags(static_cast<std::uint16_t>(word & 0xFFFF));
    PrepareOnce();
    return true;
}

void CClipObject::Restart()
{
    m_State |= kPlaying;
    m_Clip.Restart();
}

void CClipObject::Stop()
{
    // Update then leaves the clip alone, while Draw goes on rendering it.
    m_State &= static_cast<std::uint8_t>(~kPlaying);
    m_Clip.Stop();
}

std::int32_t CClipObject::GetOnceDuration() const
{
    // Starting at -1 tells a one-shot of duration 0 from having none. Objects inside nested clips
    // are not searched.
    std::int32_t longest = -1;
    for (anim::CClip::ObjectRange it = m_Clip.GetConstObjects(); !it.IsAtEnd(); it.Next())
        if (it->GetPlayMode() == anim::CClipObject::kOnce && it->GetDuration() > longest) longest = it->GetDuration();
    return longest;
}

} // namespace ka
