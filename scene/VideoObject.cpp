/*
 * Plays the video named by an object's record and draws it centred on the object's position.
 * LoadFromRecord copies placement, colour and flags; Play, directly or through OnSceneOpen,
 * creates the player, and Update advances it. Without a player Draw shows nothing and HitTest
 * fails. The play mark in m_VideoFlags, not the player, carries the request to play across scene
 * closing and saving.
 */
#include "scene/VideoObject.h"

#include "core/math/Matrix.h"
#include "graphics/Renderer.h"
#include "scene/ImageObject.h"
#include "video/Video.h"

namespace ka {

using vx::misc::FloatVector;

CVideoObject::CVideoObject(CScene* scene) : CPlacedSceneObject(scene) {}

// A clone starts without a player.
CVideoObject::CVideoObject(const CVideoObject& other)
    : CPlacedSceneObject(other), m_VideoFlags(other.m_VideoFlags), m_Data(other.m_Data), m_Color(other.m_Color)
{}

// Defined here because the header only forward-declares CVideo, and destroying the unique_ptr
// needs the complete type.
CVideoObject::~CVideoObject() { ReleasePlayer(); }

void CVideoObject::LoadFromRecord(const ObjectRecord* record)
{
    BindRecord(record);
    ReleasePlayer();
    m_VideoFlags = 0;
    m_Data = VideoObjectData{record ? record->Payload() : nullptr};
    // With a null record the position, size, angle and colour keep their earlier values; only the
    // flags, the data and the player are cleared.
    if (!record) return;
    m_Position = m_Data.Position();
    m_Size = m_Data.Size();
    m_Angle = m_Data.Angle();
    m_Color = m_Data.Color();
    if (!m_Data.AlphaVideoName().IsEmpty()) m_VideoFlags |= kHasAlphaVideo;
    if (m_Data.Play()) m_VideoFlags |= kPlayMark;
    if (m_Data.FlipH()) m_VideoFlags |= kMirrorHorizontal;
    if (m_Data.FlipV()) m_VideoFlags |= kMirrorVertical;
}

void CVideoObject::StartPlayer()
{
    if (!m_Data.at) return;
    bool opened = false;
    const char* video = m_Data.VideoName().CStr();
    m_Player.reset((m_VideoFlags & kHasAlphaVideo)
                       ? vx::graphics::CreateTranslucentVideo(video, m_Data.AlphaVideoName().CStr(), &opened)
                       : vx::graphics::CreateOpaqueVideo(video, &opened));
    // The factory hands back an object either way; one that did not open is no player.
    if (!opened) {
        m_Player.reset();
        return;
    }
    m_Player->SetLooping(IsLooping());
}

void CVideoObject::ReleasePlayer() { m_Player.reset(); }

void CVideoObject::Play()
{
    // A one-shot video gets no mark here, so after a direct Play the next scene opening does not
    // start it again.
    if (IsLooping()) m_VideoFlags |= kPlayMark;
    ReleasePlayer();
    StartPlayer();
}

void CVideoObject::Stop()
{
    // Clearing the mark keeps the next scene opening from restarting the video, even a looping
    // one.
    m_VideoFlags &= static_cast<std::uint16_t>(~kPlayMark);
    ReleasePlayer();
}

void CVideoObject::OnSceneOpen()
{
    if (m_VideoFlags & kPlayMark) Play();
}

void CVideoObject::OnSceneClose()
{
    ReleasePlayer();
    // Update only releases the player of a one-shot video that has ended; its mark is cleared
    // here.
    if (!IsLooping()) m_VideoFlags &= static_cast<std::uint16_t>(~kPlayMark);
}

std::int64_t CVideoObject::GetDuration() const { return m_Player ? m_Player->GetDuration() : 0; }

void CVideoObject::Update()
{
    if (!m_Player) return;
    const std::int64_t duration = m_Player->GetDuration();
    // A video of unknown length (0) plays until the scene closes.
    if (!IsLooping() && duration > 0 && static_cast<std::int64_t>(m_Player->GetTime()) >= duration) {
        ReleasePlayer();
        return;
    }
    m_Player->Update();
}

void CVideoObject::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Player) return;
    const float w = m_Size.X;
    const float h = m_Size.Y;
    const bool mirrored = (m_VideoFlags & (kMirrorHorizontal | kMirrorVertical)) != 0;
    // An upright, unmirrored frame needs only its top-left corner, so no transform is pushed.
    if (!mirrored && !IsRotated(m_Angle)) {
        m_Player->DrawTinted(renderer, m_Position.X - w / 2.0f, m_Position.Y - h / 2.0f, w, h, m_Color);
        return;
    }
    using vx::misc::FloatMatrix;
    const float sx = (m_VideoFlags & kMirrorHorizontal) ? -1.0f : 1.0f;
    const float sy = (m_VideoFlags & kMirrorVertical) ? -1.0f : 1.0f;
    renderer.PushTransform();
    // The factors apply from left to right: the frame's centre moves to the origin, so that
    // mirroring and rotation work about it, and then to the position. With w = 200, a horizontal
    // mirror and no rotation, x = 0 goes to -100, then to 100, and lands 100 right of the
    // position.
    renderer.MultiplyTransform(FloatMatrix::MakeTranslation(-w / 2.0f, -h / 2.0f) * FloatMatrix::MakeScale(sx, sy) *
                               FloatMatrix::MakeRotation(m_Angle) *
                               FloatMatrix::MakeTranslation(m_Position.X, m_Position.Y));
    m_Player->DrawTinted(renderer, 0.0f, 0.0f, w, h, m_Color);
    renderer.PopTransform();
}

bool CVideoObject::HitTest(const vx::misc::IntVector& point) const
{
    if (!m_Player) return false;
    // The test runs in the video's own pixels, not the drawn size. Mirroring is not passed on,
    // since it maps the frame's rectangle onto itself.
    const vx::misc::IntVector frame(m_Player->GetWidth(), m_Player->GetHeight());
    FloatVector v;
    return ToPicturePixels(FloatVector(point), m_Position, m_Angle, m_Size, frame, v) && InsidePicture(v, frame);
}

void CVideoObject::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt64(GetGuid());
    // The object flags fill only the low 16 bits, so the mark cannot collide with them: flags 4
    // with the mark give 0x40000004. The state stays at 12 bytes, which is what the inherited
    // GetStateSize reports.
    writer.WriteInt32(GetFlags() | ((m_VideoFlags & kPlayMark) ? kSavedPlayBit : 0));
}

bool CVideoObject::LoadState(CSaveReader& reader)
{
    if (reader.ReadInt64() != GetGuid() || reader.Failed()) return false;
    const std::int32_t word = reader.ReadInt32();
    if (reader.Failed()) return false;
    // Both reads have succeeded by now, so a failed load leaves the mark and the flags as they
    // were.
    if (word & kSavedPlayBit)
        m_VideoFlags |= kPlayMark;
    else
        m_VideoFlags &= static_cast<std::uint16_t>(~kPlayMark);
    SetFlags(static_cast<std::uint16_t>(word & 0xFFFF));
    return true;
}

} // namespace ka
