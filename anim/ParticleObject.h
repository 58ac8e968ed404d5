#pragma once
// The particle object of a clip: an embedded particle system placed in the
// clip. With a fixed emitter the emitter follows the object while its
// particles stay where they were born; without it the whole system moves,
// turns and scales with the object. Emission is switched by the emission
// flags of the key points: 1 starts, 2 restarts, 4 stops and clears.
#include "anim/ClipObject.h"
#include "anim/ParticleSystem.h"

namespace vx::misc::anim {

class CParticleObject final : public CClipObject {
public:
    static constexpr std::uint32_t kEmitStart = 1;
    static constexpr std::uint32_t kEmitRestart = 2;
    static constexpr std::uint32_t kEmitStop = 4;

    explicit CParticleObject(const char* emitter = nullptr);
    CParticleObject(const CParticleObject& other) = default;

    void Render(graphics::CRenderer& renderer) override;
    void Update() override { m_System.Update(); }
    const CHashedString& GetResourceName() const override { return m_System.GetName(); }
    FloatVector GetPosition() const override { return m_Position; }
    void SetPosition(const FloatVector& position) override;
    void SetQuad(const FloatQuad& corners) override;
    FloatQuad GetQuad() const override;
    void ResetQuad() override;
    void SetRotation(float rotation) override;
    float GetRotation() const override { return m_Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditive(bool additive) override;
    bool IsAdditive() const override;
    std::uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(std::uint32_t flags) override { m_Flags = flags; }
    std::uint32_t GetEmissionFlags() const override { return m_EmissionFlags; }
    void SetEmissionFlags(std::uint32_t flags) override;
    void ReloadResources() override;
    void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper) override;
    const char* GetTypeName() const override { return "particle"; }
    std::unique_ptr<CClipObject> Clone() const override { return std::make_unique<CParticleObject>(*this); }
    void Play() override;

    void SetEmitter(const CHashedString& name);
    void SetFixEmitter(bool fix);
    bool IsFixEmitter() const { return m_FixEmitter; }
    void SetScaleParticles(bool scale);
    bool IsScaleParticles() const { return m_ScaleParticles; }
    void SetAdvanceTime(std::int32_t ms) { m_AdvanceTime = ms; }
    std::int32_t GetAdvanceTime() const { return m_AdvanceTime; }
    CParticleSystem& GetSystem() { return m_System; }
    const CParticleSystem& GetSystem() const { return m_System; }
    const FloatVector& GetScale() const { return m_Scale; }
    // The system becomes a copy of another, then the object seeks its own time.
    void CopyStateFrom(const CParticleSystem& system);
    // (max(emitter width, 50), max(emitter height, 50)).
    FloatVector GetBaseSize() const;

private:
    CParticleSystem m_System;
    float m_Rotation = 0.0f;
    Color m_Color;
    std::int32_t m_AdvanceTime = 0;
    FloatVector m_Scale{1.0f, 1.0f};
    FloatVector m_EmitterSize;
    float m_BaseEmission = 0.0f;
    std::uint32_t m_Flags = 0;
    std::uint32_t m_EmissionFlags = 0;
    FloatVector m_Position;
    bool m_ScaleParticles = false;
    bool m_FixEmitter = true;
};

} // namespace vx::misc::anim
