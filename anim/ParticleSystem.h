#pragma once
// One particle emitter: a value that clip objects and the game's effects
// embed. It copies a declared emitter by name, owns a timer of the time
// system, emits particles from a rectangle or an ellipse, moves them under
// speed, radial, tangential, wind and gravity accelerations, changes their
// size, spin and colour over two halves of their life, and draws each as a
// textured quad, all of a system in one batch.
//
// The pool is one array of at most 512 particles that grows once to its limit
// when particles are emitted and is given back when the last one dies; dead
// particles are replaced by the last live one. Emitter positions are kept
// within +-kPositionLimit, so origins and moves never overflow. A pre-run
// (Advance) of any length simulates at most about three of the longest lives:
// whatever came before has died, and only the elapsed time and the emission's
// phase are carried over. Random numbers come from one generator shared by every
// system of the process (state 7, multiplier 16807, never reseeded), so runs
// repeat exactly. Main thread only.
#include "anim/ParticleTable.h"
#include "core/math/Vector.h"
#include "core/time/TimeSystem.h"

#include <cstdint>
#include <vector>

namespace vx::graphics {
class CRenderer;
class CTexture;
} // namespace vx::graphics

namespace vx::misc::anim {

// The generator of every particle system: a value from 0 to 1, both included.
float DrawParticleRandom();
// Back to the first draw (tests).
void ResetParticleRandom();

struct Particle {
    float spin;
    float spinRate[2]; // radians per ms, first and second half of the life
    float size;
    float sizeRate[2];
    float gravity;
    float wind;
    float radial;
    float tangential;
    std::uint16_t life; // ms, at most 65500
    std::uint16_t age;
    std::uint8_t colors[3][4]; // start, middle, end; red, green, blue, alpha
    FloatVector position;
    FloatVector velocity;
    std::int16_t origin[2]; // the spawn point, moved with the emitter
};

class CParticleSystem {
public:
    // Flag bits of the declaration.
    static constexpr std::int32_t kAdditive = 0x200;
    static constexpr std::int32_t kEndless = 0x800;
    static constexpr std::int32_t kBurst = 0x1000;
    static constexpr std::int32_t kTurnWithMovement = 0x2000;
    static constexpr std::int32_t kEmissionStopped = 0x8000;
    static constexpr std::int32_t kRandomSpin = 0x20000;
    static constexpr std::int32_t kGravityBySize = 0x40000;
    static constexpr std::int32_t kGravityDividedBySize = 0x80000;
    static constexpr std::int32_t kWind = 0x100000;
    static constexpr std::int32_t kWindBySize = 0x200000;
    static constexpr std::int32_t kWindDividedBySize = 0x400000;
    static constexpr std::int32_t kMoveWithEmitter = 0x800000;
    static constexpr std::int32_t kOnOutline = 0x1000000;
    static constexpr std::int32_t kAccelerateAboutEmitter = 0x2000000;
    static constexpr int kMaxParticles = 512;
    // Emitter coordinates beyond this are held at it (NaN counts as 0).
    static constexpr float kPositionLimit = 1.0e6f;

    // Owns the timer (may be null: the system then steps only when told).
    explicit CParticleSystem(core::CTimer* timer = nullptr);
    CParticleSystem(const CParticleSystem& other) = default;
    CParticleSystem& operator=(const CParticleSystem& other) = default;

    // The declaration of that name; false (logged) when it is empty or unknown.
    bool Load(const CHashedString& name);
    bool Load(const char* name);
    // False when the texture manager has no texture of that name.
    bool SetTexture(const char* name);
    void Reset();
    void RestartBurst() { m_BurstPending = true; }
    void Pause(bool pause);
    bool IsPaused() const;
    // Step by the timer's last delta.
    void Update();
    // Moves the particles by dt ms, then emits.
    void Step(std::int32_t dt);
    // A span at once in fixed steps, the timer following. A span longer
    // than its last stretch that can still show skips the rest: the
    // particles of that time die, the elapsed time moves on and the
    // emission keeps its phase.
    void Advance(std::int32_t total, std::int32_t step);
    void Render(graphics::CRenderer& renderer);
    bool IsFinished() const;
    int GetParticleCount() const { return m_Count; }
    const Particle* GetParticles() const { return m_Pool.data(); }
    // The particles the pool's memory holds (0 once it was given back), and
    // its limit.
    std::size_t GetPoolCapacity() const { return m_Pool.capacity(); }
    int GetPoolLimit() const { return m_Decl.max_life_particles; }

    void MoveTo(const FloatVector& point);
    void MoveToXY(float x, float y) { MoveTo({x, y}); }
    const FloatVector& GetPosition() const { return m_Decl.pos; }
    std::int32_t GetFlags() const { return m_Decl.flags; }
    void SetFlags(std::int32_t flags) { m_Decl.flags = flags; }
    const char* GetTextureName() const { return m_Decl.tex_id.CStr(); }
    const CHashedString& GetName() const { return m_Decl.id.Name(); }
    const ParticleDeclaration& GetDeclaration() const { return m_Decl; }
    void SetEmitterSize(const FloatVector& size) { m_Decl.emiter_size = size; }
    void SetEmitterSizeXY(float width, float height) { m_Decl.emiter_size = {width, height}; }
    void SetEmitterAngle(float angle) { m_Decl.emiter_angle = angle; }
    // Added to the emission direction of new particles (the emission angle).
    void SetRotation(float rotation) { m_Rotation = rotation; }
    float GetRotation() const { return m_Rotation; }
    void SetScale(const FloatVector& scale) { m_Scale = scale; }
    const FloatVector& GetScale() const { return m_Scale; }
    core::CTimer* GetTimer() const { return m_Timer.Get(); }
    void SetTimer(core::CTimer* timer) { m_Timer.Reset(timer); }
    void SetEmission(float rate);
    float GetEmission() const { return m_Decl.emission; }
    void SetMaxParticles(int count);
    void SetWindDirection(float angle);
    void SetDirectionDegrees(float degrees);
    void SetSpreadDegrees(float degrees);
    void SetLifeTimeMax(float ms) { m_Decl.life_time_max = ms < 0.0f ? 0.0f : ms; }
    void SetLifeTimeMin(float ms) { m_Decl.life_time_min = ms < 0.0f ? 0.0f : ms; }
    void SetSize(float start, float middle, float end, float startVariation, float randomAddition);
    void SetColors(const Color& start, const Color& middle, const Color& end);
    float GetMovementAngle() const { return m_MovementAngle; }
    float GetRemainder() const { return m_Remainder; }
    std::uint32_t GetElapsed() const { return m_Elapsed; }
    bool HasPreviousPosition() const { return m_HasPrevious; }
    void ForgetPreviousPosition() { m_HasPrevious = false; }

    // The render statistics are fed while this is on (the application turns
    // it on when its "debug" setting is above 1).
    static void SetStatisticsEnabled(bool enabled);

private:
    void UpdateParticles(std::int32_t dt);
    // The longest life a live or a new particle can have, in ms.
    std::int32_t LongestLife() const;
    // Moves the clock on by ms (whole steps) without simulating: for a span
    // longer than any life, after which none of the present particles is left.
    void SkipAhead(std::int64_t ms, std::int32_t step);
    void Emit(std::int32_t dt);
    void Spawn(Particle& p, int i, int n, float born, const FloatVector& movement);
    FloatVector EmitterOffset() const;

    std::vector<Particle> m_Pool;
    ParticleDeclaration m_Decl = ParticleDeclaration::Default();
    core::CTimerPtr m_Timer;
    graphics::CTexture* m_Texture = nullptr;
    float m_MovementAngle = 0.0f;
    std::uint32_t m_Elapsed = 0;
    FloatVector m_PreviousPosition;
    float m_TimeWindow = 1.0f;
    float m_Remainder = 0.0f;
    float m_Rotation = 0.0f;
    FloatVector m_Scale{1.0f, 1.0f};
    bool m_BurstPending = true;
    bool m_WindowSizing = true;
    bool m_SpreadAlongMovement = true;
    bool m_HasPrevious = false;
    std::uint16_t m_Count = 0;
};

} // namespace vx::misc::anim
