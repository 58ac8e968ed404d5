/*
 * Places an embedded particle system in a clip and keeps position, rotation, scale and tint beside
 * it. Two switches decide who applies that placement: with a fixed emitter the setters push it
 * into the system, so it acts on emission; otherwise the system stays put and Render wraps its
 * drawing in a matrix. Because the setters read these switches, changing one runs them again with
 * the stored values. Scale is held relative to the loaded emitter's base size, so SetEmitter has
 * to come before the quad is applied.
 */
#include "anim/ParticleObject.h"

#include "core/math/Matrix.h"
#include "graphics/Renderer.h"

namespace vx::misc::anim {

CParticleObject::CParticleObject(const char* emitter)
{
    // Applies the default placement before any emitter is loaded; SetEmitter then records the
    // emission and size that later scaling starts from.
    SetFixEmitter(true);
    m_System.SetTimer(core::CTimeSystem::Instance().CreateTimer());
    ClipName name(emitter ? emitter : "");
    name.ComputeHash();
    SetEmitter(name);
}

FloatVector CParticleObject::GetBaseSize() const
{
    // The floor of 50 keeps SetQuad from dividing by zero for a point or line emitter. A 20 x 200
    // emitter has the base 50 x 200.
    return {std::max(m_EmitterSize.X, 50.0f), std::max(m_EmitterSize.Y, 50.0f)};
}

void CParticleObject::SetEmitter(const CHashedString& name)
{
    m_System.Reset();
    if (!name.IsEmpty()) m_System.Load(name);
    m_System.Advance(m_AdvanceTime, 20);
    // Taken from the declaration before SetQuad scales it; SetQuad multiplies these base values,
    // so repeated calls do not compound.
    m_BaseEmission = m_System.GetDeclaration().emission;
    m_EmitterSize = m_System.GetDeclaration().emiter_size;
}

void CParticleObject::SetPosition(const FloatVector& position)
{
    m_Position = position;
    if (m_FixEmitter) m_System.MoveTo(position);
}

FloatQuad CParticleObject::GetQuad() const
{
    const FloatVector base = GetBaseSize();
    const float w = m_Scale.X * base.X;
    const float h = m_Scale.Y * base.Y;
    return FloatQuad(-w / 2, -h / 2, w, h);
}

void CParticleObject::SetQuad(const FloatQuad& corners)
{
    // Only the extents between opposite corners count. With a 20 x 200 emitter, a 100 x 100 quad
    // gives the scale (2, 0.5): the emitter becomes 40 x 100 and, without particle scaling,
    // emission stays at 2 * 0.5 = 1 times its base.
    const FloatVector base = GetBaseSize();
    m_Scale = {FloatAbs(corners[2].X - corners[0].X) / base.X, FloatAbs(corners[2].Y - corners[0].Y) / base.Y};
    if (!m_ScaleParticles) {
        // A larger object emits more particles of the same size.
        m_System.SetEmission(m_BaseEmission * m_Scale.X * m_Scale.Y);
        m_System.SetScale({1.0f, 1.0f});
    } else if (m_FixEmitter) {
        m_System.SetScale(m_Scale);
    } else {
        // The drawing transform does the scaling.
        m_System.SetEmission(m_BaseEmission);
        m_System.SetScale({1.0f, 1.0f});
        m_System.SetEmitterSize(m_EmitterSize);
        return;
    }
    m_System.SetEmitterSizeXY(m_EmitterSize.X * m_Scale.X, m_EmitterSize.Y * m_Scale.Y);
}

void CParticleObject::ResetQuad()
{
    m_Scale = {1.0f, 1.0f};
    SetQuad(GetQuad());
}

void CParticleObject::SetRotation(float rotation)
{
    m_Rotation = rotation;
    // A free emitter gets 0 here because Render turns the whole picture; passing the angle as well
    // would turn it twice.
    m_System.SetRotation(m_FixEmitter ? rotation : 0.0f);
}

void CParticleObject::SetAdditive(bool additive)
{
    const std::int32_t flags = m_System.GetFlags();
    m_System.SetFlags(additive ? flags | CParticleSystem::kAdditive : flags & ~CParticleSystem::kAdditive);
}

bool CParticleObject::IsAdditive() const { return (m_System.GetFlags() & CParticleSystem::kAdditive) != 0; }

void CParticleObject::SetFixEmitter(bool fix)
{
    m_FixEmitter = fix;
    SetPosition(GetPosition());
    // The next move must not spread emission along the jump.
    m_System.ForgetPreviousPosition();
    SetRotation(GetRotation());
    SetQuad(GetQuad());
}

void CParticleObject::SetScaleParticles(bool scale)
{
    m_ScaleParticles = scale;
    SetQuad(GetQuad());
}

void CParticleObject::SetEmissionFlags(std::uint32_t flags)
{
    // Outside playback the system is left running. While playing, a start acts only on a paused
    // system, and a restart or stop only on a running one, so repeating a start does not pre-run
    // it again.
    if (GetState() != kPlaying) {
        m_System.Pause(false);
    } else {
        if (m_System.IsPaused() && flags == kEmitStart) {
            m_System.Pause(false);
            m_System.Advance(m_AdvanceTime, 20);
        }
        if (!m_System.IsPaused() && flags == kEmitRestart) {
            m_System.Reset();
            m_System.Advance(m_AdvanceTime, 20);
        }
        if (!m_System.IsPaused() && flags == kEmitStop) {
            m_System.Reset();
            m_System.Pause(true);
        }
    }
    m_EmissionFlags = flags;
}

void CParticleObject::Play()
{
    // Resuming from a pause keeps the living particles; only a start from the stopped state clears
    // and pre-runs them. The state is tested before the base class's Play runs.
    if (GetState() == kStopped) {
        m_System.Reset();
        bool waits = false;
        const ClipKeyPoint* keys = GetKeyPoints();
        for (int i = 0; i < GetKeyPointCount(); ++i) waits = waits || (keys[i].EmissionFlags & kEmitStart) != 0;
        // One level of pause at most: a stop and play while waiting must not
        // leave the system paused past its start key point.
        if (waits) {
            // Emission waits for its key point.
            if (!m_System.IsPaused()) m_System.Pause(true);
        } else {
            if (m_System.IsPaused()) m_System.Pause(false);
            m_System.Advance(m_AdvanceTime, 20);
        }
    }
    CClipObject::Play();
}

void CParticleObject::ReloadResources() { m_System.SetTexture(m_System.GetTextureName()); }

void CParticleObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    const ParticleTrackData& data = track.Particle();
    // The emitter first: the advance time pre-runs the system when it starts
    // (Play), not once more here.
    SetEmitter(data.Emitter.Name());
    m_AdvanceTime = data.AdvanceTime;
    // Both setters run SetQuad again, which needs the base size and emission of the emitter just
    // loaded.
    SetFixEmitter(data.FixEmitter != 0);
    SetScaleParticles(data.Scale != 0);
    CClipObject::LoadFromTrack(track, helper);
}

void CParticleObject::CopyStateFrom(const CParticleSystem& system)
{
    m_System = system;
    SeekTo(GetLocalTime(), true, CObjectTransform());
}

void CParticleObject::Render(graphics::CRenderer& renderer)
{
    if (!IsVisible() || m_Color.A <= 0) return;
    const bool tinted = !m_Color.IsOpaqueWhite();
    if (tinted) {
        renderer.PushColor();
        renderer.SetColor(renderer.GetColor() * m_Color);
    }
    const bool flipX = (m_Flags & kFlipHorizontally) != 0;
    const bool flipY = (m_Flags & kFlipVertically) != 0;
    const bool transformed = !m_FixEmitter || flipX || flipY;
    if (transformed) {
        const FloatVector origin = m_System.GetPosition();
        // Factors apply from left to right: the emitter goes to the origin, is mirrored or turned
        // and scaled there, then goes to the object's position. With emitter and object at x = 10
        // and a horizontal flip, a particle at 13 goes to 3, -3 and finally 7.
        FloatMatrix m = FloatMatrix::MakeTranslation(-origin.X, -origin.Y);
        const float sx = flipX ? -1.0f : 1.0f;
        const float sy = flipY ? -1.0f : 1.0f;
        if (m_FixEmitter) {
            m *= FloatMatrix::MakeScale(sx, sy);
        } else {
            m *= FloatMatrix::MakeRotation(GetRotation());
            if (m_ScaleParticles) m *= FloatMatrix::MakeScale(sx * m_Scale.X, sy * m_Scale.Y);
        }
        m *= FloatMatrix::MakeTranslation(m_Position.X, m_Position.Y);
        renderer.PushTransform();
        renderer.MultiplyTransform(m);
    }
    m_System.Render(renderer);
    if (transformed) renderer.PopTransform();
    if (tinted) renderer.PopColor();
}

} // namespace vx::misc::anim
