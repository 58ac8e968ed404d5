/*
 * Simulates and draws one particle system from a declaration copied out of the particle table. A
 * step first ages and moves the living particles and adds to the elapsed time, then emits new
 * ones; Emit relies on that order when it compares the elapsed time with the system's life. The
 * living particles are the first m_Count entries of the pool, and a dead one is replaced by the
 * last. Advance runs many steps at once and skips those that can leave nothing visible. Random
 * values come from one sequence shared by all systems, so the number and order of draws affect
 * whatever is born later.
 */
#include "anim/ParticleSystem.h"

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/math/Matrix.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderStatistics.h"
#include "graphics/Renderer.h"
#include "graphics/RendererInternal.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace vx::misc::anim {

using core::CLog;

namespace {

// The state stays odd when multiplied by an odd factor, so it cannot fall to zero and stick there.
std::uint32_t g_RandomState = 7;
bool g_Statistics = false;

// A value between a and b.
float Between(float a, float b) { return a + DrawParticleRandom() * (b - a); }

// True when at least one of the given bits is set.
bool Has(std::int32_t flags, std::int32_t bit) { return (flags & bit) != 0; }

// Channels are numbered red, green, blue, alpha; the particles' colour arrays and the modulation
// in Render use the same order.
int ChannelValue(const Color& c, int channel)
{
    switch (channel) {
    case 0: return c.R;
    case 1: return c.G;
    case 2: return c.B;
    default: return c.A;
    }
}

// A byte of 0..255 from a value that may lie outside.
std::uint8_t ToByte(float v)
{
    // The negated comparison also sends NaN to 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return std::uint8_t(v);
}

// Half a life in ms as the rates divide by it; a life of 0 or 1 ms changes
// over one millisecond instead of dividing by zero.
float HalfLife(std::uint16_t life) { return life >= 2 ? float(life) / 2.0f : 1.0f; }

// An emitter coordinate held within the limit; NaN becomes 0.
float SaturateCoordinate(float v)
{
    if (!(v == v)) return 0.0f;
    return ClampFloat(v, -CParticleSystem::kPositionLimit, CParticleSystem::kPositionLimit);
}

FloatVector SaturatePosition(const FloatVector& p) { return {SaturateCoordinate(p.X), SaturateCoordinate(p.Y)}; }

// An origin moved by a whole number of units, held at its 16 bits.
std::int16_t MovedOrigin(std::int16_t origin, std::int32_t by)
{
    // The sum is formed in 64 bits so that it cannot overflow before the clamp: 32000 moved by
    // 1000 stops at 32767.
    return std::int16_t(std::clamp<std::int64_t>(std::int64_t(origin) + by, -32768, 32767));
}

// Adds milliseconds and stops at the 32-bit maximum, about 49.7 days, so a long-running system
// does not wrap back to a young one. Negative amounts add nothing.
std::uint32_t AddSaturated(std::uint32_t a, std::int64_t b)
{
    const std::int64_t sum = std::int64_t(a) + std::max<std::int64_t>(b, 0);
    return sum > std::int64_t(0xFFFFFFFFu) ? 0xFFFFFFFFu : std::uint32_t(sum);
}

} // namespace

float DrawParticleRandom()
{
    // The product wraps at 32 bits, and bits 16 to 30 give 0..32767, scaled to 0..1 with both ends
    // reachable. From the seed 7 the state becomes 117649, whose upper bits are 1, so the first
    // value is about 0.00003; the second is about 0.92.
    g_RandomState *= 16807u;
    return static_cast<float>(double((g_RandomState >> 16) & 0x7FFFu) * 3.0518509447574615e-05);
}

void ResetParticleRandom() { g_RandomState = 7; }

void CParticleSystem::SetStatisticsEnabled(bool enabled) { g_Statistics = enabled; }

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_Timer(timer) { m_PreviousPosition = m_Decl.pos; }

bool CParticleSystem::Load(const char* name)
{
    ClipName key(name ? name : "");
    key.ComputeHash();
    return Load(key);
}

// An empty or unknown name returns false and leaves the current declaration in place. Living
// particles and elapsed time are not cleared here; a caller that wants a fresh start calls Reset
// as well.
bool CParticleSystem::Load(const CHashedString& name)
{
    if (name.IsEmpty()) return false;
    const ParticleDeclaration* record = CParticleTable::Instance().Find(name);
    if (!record) {
        CLog::Instance().Write(kParticleLogChannel, CLog::Error, "cannot load particle: %s", name.CStr());
        return false;
    }
    // A copy, so the setters change this system and not the shared table.
    m_Decl = *record;
    m_Decl.pos = SaturatePosition(m_Decl.pos);
    // The next MoveTo then counts as the first one and leaves no trail from the old place.
    m_HasPrevious = false;
    SetWindDirection(m_Decl.wind_direction);
    // A missing texture is only logged: the load still succeeds and the texture set before, if
    // there was one, stays.
    if (!m_Decl.tex_id.IsEmpty() && !SetTexture(m_Decl.tex_id.CStr()))
        CLog::Instance().Write(kParticleLogChannel, CLog::Warning, "texture not found: %s", m_Decl.tex_id.CStr());

    // The pool holds the particles that live at once: those of 1.5 lives of
    // emission, or the declared limit when that is smaller.
    m_TimeWindow = 1.0f;
    if (!Has(m_Decl.flags, kBurst)) {
        const float life = Has(m_Decl.flags, kEndless) ? m_Decl.life_time_max
                                                       : std::min(m_Decl.life_time_max, m_Decl.system_life_time);
        m_TimeWindow = life / 1000.0f * 1.5f;
    }
    // An endless system with 100 particles a second and lives up to 2000 ms has a window of 3
    // seconds and needs 300 places. If the declaration allows only 200, that limit holds and the
    // window becomes -1, which tells SetEmission not to raise it later.
    std::int32_t limit = TruncateToInt(m_TimeWindow * m_Decl.emission);
    if (m_Decl.max_life_particles < limit) {
        m_TimeWindow = -1.0f;
        limit = m_Decl.max_life_particles;
    }
    // A negative or too large limit becomes kMaxParticles.
    SetMaxParticles(limit >= 0 && limit <= kMaxParticles ? limit : kMaxParticles);
    return true;
}

bool CParticleSystem::SetTexture(const char* name)
{
    graphics::CTexture* texture = graphics::CTextureManager::Instance().GetTexture(name);
    if (!texture) return false;
    m_Texture = texture;
    // Compares addresses, not text: Load passes the declaration's own name, which then need not be
    // copied onto itself.
    if (name != m_Decl.tex_id.CStr()) {
        ClipName n(name);
        n.ComputeHash();
        m_Decl.tex_id.Set(n);
    }
    return true;
}

// Rearms the burst and drops the living particles by count alone; the pool's memory is released by
// the next update. The pause state is untouched, so callers set it separately.
void CParticleSystem::Reset()
{
    if (m_Timer) m_Timer->SetTime(0);
    m_Elapsed = 0;
    m_BurstPending = true;
    m_Count = 0;
}

void CParticleSystem::Pause(bool pause)
{
    if (m_Timer) m_Timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const { return m_Timer && m_Timer->IsPaused(); }

// Without a timer the step is 0 ms: nothing ages, but a pending burst is still emitted.
void CParticleSystem::Update() { Step(m_Timer ? m_Timer->LastDelta : 0); }

void CParticleSystem::Step(std::int32_t dt)
{
    // A timer running backwards does not make particles younger.
    if (dt < 0) dt = 0;
    UpdateParticles(dt);
    Emit(dt);
}

// Runs the system forward by total ms in steps of at most step ms, moving the timer along. The
// last step takes the remainder: 50 ms in steps of 20 runs 20, 20 and 10. A total of zero or less
// does nothing, and a step of zero or less means one single step.
void CParticleSystem::Advance(std::int32_t total, std::int32_t step)
{
    if (total <= 0) return;
    if (step <= 0) step = total;
    const std::int64_t base = m_Timer ? m_Timer->Total : 0;
    std::int64_t done = 0;
    // Only the last stretch can still show: whatever is born before it has
    // died by the end. The stretch holds a longest life, one emission period
    // (at most another life) and a step; a skip longer than any life also
    // outlasts the particles alive now.
    const std::int64_t life = LongestLife();
    const double period = m_Decl.emission > 0.0f ? 1000.0 / double(m_Decl.emission) : 0.0;
    const std::int64_t shown = life + std::int64_t(std::min(period, double(life))) + step;
    // Rounded down to whole steps, so the remaining steps fall where they would have without the
    // skip. With lives of 1000 ms, 50 particles a second and steps of 20, a total of 10000 shows
    // 1000 + 20 + 20 = 1040 ms: 8960 are skipped and 52 steps are run. A short total gives a value
    // at or below zero, which fails the test below.
    const std::int64_t skip = (std::int64_t(total) - shown) / step * step;
    if (skip > life) {
        SkipAhead(skip, step);
        done = skip;
    }
    while (done + step < total) {
        if (m_Timer) m_Timer->SetTime(SaturateToInt(base + done + step));
        Step(step);
        done += step;
    }
    if (m_Timer) m_Timer->SetTime(SaturateToInt(base + total));
    Step(std::int32_t(total - done));
}

std::int32_t CParticleSystem::LongestLife() const
{
    // New lives lie between the two declared ones and are cut at 65500 ms.
    const float declared = std::max(m_Decl.life_time_min, m_Decl.life_time_max);
    std::int32_t longest = declared >= 65500.0f ? 65500 : std::max(TruncateToInt(declared), 0);
    // Living particles are included because the declaration may have changed since they were born.
    for (int i = 0; i < m_Count; ++i) longest = std::max<std::int32_t>(longest, m_Pool[std::size_t(i)].life);
    return longest;
}

// Brings the counters to where stepping would have left them, without creating particles. No
// random values are drawn for the skipped births, so the shared sequence does not move on.
void CParticleSystem::SkipAhead(std::int64_t ms, std::int32_t step)
{
    m_Count = 0;
    std::vector<Particle>().swap(m_Pool);
    const std::int32_t flags = m_Decl.flags;
    if (Has(flags, kBurst)) {
        // The burst fell in the skipped time and its particles have died since.
        m_BurstPending = false;
    } else {
        // The steps that still emitted: those that end before the system's
        // life is over.
        std::int64_t emitting = ms;
        if (!Has(flags, kEndless)) {
            // Emit needs the system's life to be greater than the elapsed time at the end of a
            // step. With a life of 1000 ms and steps of 20, the 50th step ends exactly at 1000 and
            // emits nothing, so 49 steps or 980 ms count.
            const double steps = std::ceil((double(m_Decl.system_life_time) - double(m_Elapsed)) / double(step)) - 1.0;
            emitting = steps > 0.0 ? std::int64_t(std::min(double(ms), steps * double(step))) : 0;
        }
        if (emitting > 0) {
            if (!(m_Decl.emission > 0.0f) || Has(flags, kEmissionStopped))
                m_Remainder = 0.0f;
            else
                m_Remainder =
                    float(std::fmod(double(m_Remainder) + double(emitting), 1000.0 / double(m_Decl.emission)));
        }
    }
    m_Elapsed = AddSaturated(m_Elapsed, ms);
}

// A burst is judged by its particles alone. A timed system must have passed its life and lost its
// last particle, since particles may outlive the emission.
bool CParticleSystem::IsFinished() const
{
    if (Has(m_Decl.flags, kBurst)) return m_Count == 0;
    if (Has(m_Decl.flags, kEndless)) return false;
    return m_Decl.system_life_time < float(m_Elapsed) && m_Count == 0;
}

void CParticleSystem::UpdateParticles(std::int32_t dt)
{
    const float dts = float(dt) / 1000.0f;
    const std::int32_t flags = m_Decl.flags;
    for (int i = 0; i < m_Count;) {
        Particle& p = m_Pool[std::size_t(i)];
        // Lives end at 65500, so an age held at 65535 is past any life and the particle dies
        // instead of wrapping round to a young age.
        const std::int32_t age = std::min<std::int32_t>(std::int32_t(p.age) + dt, 0xFFFF);
        p.age = std::uint16_t(age);
        if (p.life < p.age) {
            // The last live particle takes this place and ages in this step too.
            --m_Count;
            // The index is not advanced, so the moved particle is handled next. This changes the
            // order in which particles are drawn.
            p = m_Pool[m_Count];
            continue;
        }
        // Selects the rates: the first half of life runs from start to middle values, the second
        // from middle to end. Spin and size rates are per millisecond, accelerations per second.
        const int half = p.age >= p.life / 2 ? 1 : 0;
        p.spin += float(dt) * p.spinRate[half];
        p.size += float(dt) * p.sizeRate[half];
        const FloatVector centre =
            Has(flags, kAccelerateAboutEmitter) ? m_Decl.pos : FloatVector(float(p.origin[0]), float(p.origin[1]));
        FloatVector r = p.position - centre;
        // A particle practically on the centre keeps its tiny offset, which avoids dividing by a
        // zero length.
        if (FloatAbs(r.X) > 0.0001f || FloatAbs(r.Y) > 0.0001f) r = r / r.Length();
        // The tangential pull is at right angles to the radial one: for r = (1, 0) it points along
        // (0, 1).
        FloatVector a = r * p.radial + FloatVector(-r.Y, r.X) * p.tangential;
        if (Has(flags, kWind)) {
            if (!Has(flags, kWindBySize))
                a += m_Decl.wind * p.wind;
            else if (p.size > 0.00001f)
                a += Has(flags, kWindDividedBySize) ? m_Decl.wind * (p.wind / p.size) : m_Decl.wind * (p.size * p.wind);
        }
        p.velocity += a * dts;
        if (!Has(flags, kGravityBySize))
            p.velocity.Y += p.gravity * dts;
        else if (p.size > 0.00001f)
            p.velocity.Y += Has(flags, kGravityDividedBySize) ? p.gravity * dts / p.size : dts * p.gravity * p.size;
        // The velocity already includes this step's acceleration, so changing the order changes
        // the paths.
        p.position += p.velocity * dts;
        ++i;
    }
    m_Elapsed = AddSaturated(m_Elapsed, dt);
    // The last particle gone, the pool's memory goes back; the next emission
    // takes it again.
    if (m_Count == 0 && m_Pool.capacity() != 0) std::vector<Particle>().swap(m_Pool);
}

void CParticleSystem::Emit(std::int32_t dt)
{
    const std::int32_t flags = m_Decl.flags;
    if (!Has(flags, kTurnWithMovement)) m_MovementAngle = 0.0f;
    std::int64_t n = 0;
    if (Has(flags, kBurst)) {
        if (m_BurstPending) {
            n = TruncateToInt(m_Decl.emission);
            m_BurstPending = false;
        }
    } else if (Has(flags, kEndless) || m_Decl.system_life_time > float(m_Elapsed)) {
        // Time that does not fill a whole period is carried over, so the rate holds at any step
        // length. At 30 a second and steps of 20 ms, the first step emits nothing, the second
        // reaches 40 ms, emits one and keeps about 6.7.
        m_Remainder += float(dt);
        if (!(m_Decl.emission > 0.0f) || Has(flags, kEmissionStopped)) {
            // Time spent with emission off is not saved up, so switching it on does not release a
            // backlog.
            m_Remainder = 0.0f;
        } else {
            const float period = 1000.0f / m_Decl.emission;
            n = TruncateToInt(m_Remainder / period);
            if (n < 0) n = 0;
            m_Remainder -= float(n) * period;
        }
    }
    if (n <= 0) return;
    // Points backwards, from the current position to the previous one; Spawn uses it to spread
    // births along the path.
    const FloatVector movement = m_PreviousPosition - m_Decl.pos;
    const int limit = std::clamp(m_Decl.max_life_particles, 0, kMaxParticles);
    // The pool grows once to its limit and stays.
    if (m_Pool.size() < std::size_t(limit)) m_Pool.resize(std::size_t(limit));
    for (std::int64_t i = 0; i < n; ++i) {
        // Births are spread evenly over the step: four in 20 ms get 0, 5, 10 and 15.
        const float born = float(i) / float(n) * float(dt);
        // Later births are later in the step: past the longest life, all the rest are too.
        if (m_Decl.life_time_max < born) break;
        // Births that find no place are dropped, not postponed, as their time has already left the
        // remainder.
        if (m_Count >= limit) break;
        Particle& p = m_Pool[m_Count++];
        p.age = std::uint16_t(std::clamp(TruncateToInt(born), 0, 0xFFFF));
        Spawn(p, int(i), int(n), born, movement);
    }
}

// A random point relative to the emitter's centre, before any rotation: type 0 is a rectangle,
// type 1 an ellipse, and other types emit from the centre itself. Where two coordinates are drawn,
// y comes before x.
FloatVector CParticleSystem::EmitterOffset() const
{
    const float w = m_Decl.emiter_size.X;
    const float h = m_Decl.emiter_size.Y;
    const bool outline = Has(m_Decl.flags, kOnOutline);
    if (m_Decl.emiter_type == 0) {
        if (outline) {
            // One draw walks the perimeter, so longer sides get more particles. For 10 x 4 the
            // range is 0..28; a value of 12 lies on the right side, at 10 along and 14 - 12 = 2
            // down from the corner (-5, -2), which gives (5, 0).
            const float r = Between(0.0f, 2 * w + 2 * h);
            FloatVector o(-w / 2, -h / 2);
            if (r < w)
                o.X += w - r;
            else if (r < w + h) {
                o.X += w;
                o.Y += w + h - r;
            } else if (r < 2 * w + h) {
                o.Y += h;
                o.X += w - (2 * w + h - r);
            } else if (r < 2 * w + 2 * h) {
                o.Y += h - (2 * w + 2 * h - r);
            }
            return o;
        }
        const float y = DrawParticleRandom() * h - h / 2;
        const float x = DrawParticleRandom() * w - w / 2;
        return {x, y};
    }
    if (m_Decl.emiter_type == 1) {
        if (outline) {
            const float angle = DrawParticleRandom() * 6.29f;
            return {CosFloat(angle) * w / 2, SinFloat(angle) * h / 2};
        }
        // Draws points in the bounding rectangle until one lies in the ellipse, three times at
        // most. An ellipse without width or height fails the test before the division and goes on
        // to the fallback.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const float y = DrawParticleRandom() * h - h / 2;
            const float x = DrawParticleRandom() * w - w / 2;
            const float rx = w / 2;
            const float ry = h / 2;
            if (rx != 0.0f && ry != 0.0f && x * x / (rx * rx) + y * y / (ry * ry) <= 1.0f) return {x, y};
        }
        // The fallback needs no test: the cosine picks a column, and the height is drawn within
        // the ellipse's extent at that column. The absolute value covers angles slightly past half
        // a turn.
        const float angle = DrawParticleRandom() * 3.145f;
        const float x = CosFloat(angle) * w / 2;
        const float hh = FloatAbs(SinFloat(angle) * h / 2);
        return {x, hh - DrawParticleRandom() * 2 * hh};
    }
    return {};
}

// Fills a pool entry completely except for its age, which Emit has set. Shapes, forces, motion,
// colours, size and spin draw their random values in a fixed order; moving a draw changes all
// later particles.
void CParticleSystem::Spawn(Particle& p, int i, int n, float, const FloatVector& movement)
{
    const ParticleDeclaration& d = m_Decl;
    const FloatVector offset = EmitterOffset();
    const float distance = offset.Length();
    FloatVector u = offset;
    if (FloatAbs(offset.X) > 0.0001f || FloatAbs(offset.Y) > 0.0001f) u = offset / distance;
    // The formula below turns by minus theta, so the system's rotation and the movement angle turn
    // the offset forwards and the emitter angle turns it back. With only a rotation of a quarter
    // turn, (1, 0) becomes (0, 1).
    const float theta = d.emiter_angle - m_MovementAngle - m_Rotation;
    const float c = CosFloat(theta);
    const float s = SinFloat(theta);
    const FloatVector turned(u.X * c + u.Y * s, u.Y * c - u.X * s);
    p.position = d.pos + turned * distance;
    // The first birth is at the current position and later ones lie further back towards the
    // previous one, filling the gap a fast emitter would leave.
    if (m_SpreadAlongMovement && m_HasPrevious) p.position += movement * (float(i) / float(n));
    // Whole units in 16 bits, used as the centre of acceleration when the emitter is not.
    p.origin[0] = std::int16_t(std::clamp(TruncateToInt(p.position.X), -32768, 32767));
    p.origin[1] = std::int16_t(std::clamp(TruncateToInt(p.position.Y), -32768, 32767));

    p.radial = Between(d.rad_acc_min, d.rad_acc_max);
    p.gravity = Between(d.grav_min, d.grav_max);
    p.wind = Has(d.flags, kWind) ? Between(d.wind_min, d.wind_max) : 0.0f;
    p.tangential = Between(d.tang_acc_min, d.tang_acc_max);

    // The spread is centred on the direction. An angle of 0 sends the particle towards negative Y,
    // and a quarter turn towards positive X.
    const float phi = d.direction + m_MovementAngle + m_Rotation - d.spread / 2 + DrawParticleRandom() * d.spread;
    const float speed = Between(d.start_speed_min, d.start_speed_max);
    p.velocity = {SinFloat(phi) * speed, -CosFloat(phi) * speed};

    const float life = Between(d.life_time_min, d.life_time_max);
    // The large case is handled before the conversion; the limit leaves room below 65535 for an
    // age that exceeds the life.
    p.life = life >= 65500.0f ? 65500 : std::uint16_t(std::clamp(TruncateToInt(life), 0, 65500));
    const float half = HalfLife(p.life);

    // Base variations, drawn alpha first, shared by the three colours.
    float base[4];
    const int drawOrder[4] = {3, 0, 1, 2};
    for (int k : drawOrder) base[k] = DrawParticleRandom() * float(ChannelValue(d.base_var_color, k));
    for (int k : drawOrder) {
        const int start = ChannelValue(d.start_color, k);
        const int mid = ChannelValue(d.mid_color, k);
        // How far the start colour may vary towards the middle one, as a share of 255. From 100 to
        // 200 with a variation of 128 the reach is 50, so the start lies between 100 and 150
        // before the base variation.
        const int reach = (mid - start) * ChannelValue(d.var_color, k) / 255;
        p.colors[0][k] = ToByte(Between(float(start), float(start + reach)) + base[k]);
        p.colors[1][k] = ToByte(float(mid) + base[k]);
        p.colors[2][k] = ToByte(float(ChannelValue(d.end_color, k)) + base[k]);
    }

    // The random addition stays with the particle for life: it is in the start size and in the
    // target of the first rate. Starting at 1 with a middle of 3, an end of 0, no additions and a
    // life of 1000 ms, the rates are 2 / 500 = 0.004 and -3 / 500 = -0.006.
    const float rs = DrawParticleRandom() * d.size[4];
    p.size = Between(d.size[0], d.size[0] + (d.size[1] - d.size[0]) * d.size[3]) + rs;
    p.sizeRate[0] = (rs + d.size[1] - p.size) / half;
    p.sizeRate[1] = (d.size[2] - d.size[1]) / half;

    const float rp = DrawParticleRandom() * d.spin[4];
    // Spin follows the pattern of size, but rotation and movement angle are added to both start
    // and middle, so they offset the picture without changing its turning speed.
    const float s0 = d.spin[0] + m_MovementAngle + m_Rotation;
    p.spin = Between(s0, s0 + (d.spin[1] - d.spin[0]) * d.spin[3]) + rp;
    p.spinRate[0] = (rp + d.spin[1] + m_MovementAngle + m_Rotation - p.spin) / half;
    p.spinRate[1] = (d.spin[2] - d.spin[1]) / half;
    // About half of the particles turn the other way; the extra random value is drawn only when
    // the flag is set.
    if (Has(d.flags, kRandomSpin) && DrawParticleRandom() > 0.5f) {
        p.spinRate[0] = -p.spinRate[0];
        p.spinRate[1] = -p.spinRate[1];
    }
}

void CParticleSystem::MoveTo(const FloatVector& target)
{
    // Both ends within the limit keep the move finite and its whole units
    // inside an int; origins stop at their 16 bits.
    const FloatVector point = SaturatePosition(target);
    const FloatVector d = point - m_Decl.pos;
    const std::int32_t dx = TruncateToInt(d.X);
    const std::int32_t dy = TruncateToInt(d.Y);
    const bool carry = Has(m_Decl.flags, kMoveWithEmitter);
    // Covers unused entries too, which has no effect because Spawn overwrites them.
    for (Particle& p : m_Pool) {
        p.origin[0] = MovedOrigin(p.origin[0], dx);
        p.origin[1] = MovedOrigin(p.origin[1], dy);
        if (carry) p.position += d;
    }
    if (Has(m_Decl.flags, kTurnWithMovement) && (FloatAbs(d.X) > 0.0001f || FloatAbs(d.Y) > 0.0001f)) {
        const float length = d.Length();
        if (length < 0.0001f) {
            m_MovementAngle = 0.0f;
        } else {
            const FloatVector u = d / length;
            // The angle is measured from positive Y: moving down gives 0, right minus a quarter
            // turn, left plus a quarter turn. The clamp keeps rounding from pushing the value
            // outside the arc cosine's domain.
            m_MovementAngle = ArcCosine(ClampFloat(u.Y, -1.0f, 1.0f));
            if (u.X > 0.0f) m_MovementAngle = -m_MovementAngle;
        }
    } else {
        m_MovementAngle = 0.0f;
    }
    if (m_HasPrevious) {
        m_PreviousPosition = m_Decl.pos;
    } else {
        // The first move has no earlier place to start from, so both ends are the same and no
        // births are spread along the jump.
        m_PreviousPosition = point;
        m_HasPrevious = true;
    }
    m_Decl.pos = point;
}

// Zero, negative and NaN rates stop emission. A higher rate may enlarge the particle limit, but a
// lower one does not shrink it: with a window of 3 seconds, going from 100 to 200 a second raises
// 300 places to 600. A window of -1 keeps the declared limit.
void CParticleSystem::SetEmission(float rate)
{
    if (!(rate > 0.0f)) {
        m_Decl.emission = 0.0f;
        return;
    }
    if (m_TimeWindow > 0.0f) {
        const std::int32_t wanted = TruncateToInt(rate * m_TimeWindow);
        if (wanted > m_Decl.max_life_particles) m_Decl.max_life_particles = std::min(wanted, kMaxParticles);
    }
    m_Decl.emission = rate;
}

void CParticleSystem::SetMaxParticles(int count) { m_Decl.max_life_particles = count < 0 ? 0 : count; }

void CParticleSystem::SetWindDirection(float angle)
{
    m_Decl.wind_direction = angle;
    // Only a direction of length one; the strength is drawn for each particle at birth.
    m_Decl.wind = {CosFloat(angle), SinFloat(angle)};
}

// A full turn is taken as 6.29 radians, so 90 degrees give 1.5725.
void CParticleSystem::SetDirectionDegrees(float degrees) { m_Decl.direction = degrees / 360.0f * 6.29f; }

void CParticleSystem::SetSpreadDegrees(float degrees) { m_Decl.spread = degrees / 360.0f * 6.29f; }

void CParticleSystem::SetSize(float start, float middle, float end, float startVariation, float randomAddition)
{
    m_Decl.size[0] = std::max(start, 0.0f);
    m_Decl.size[1] = std::max(middle, 0.0f);
    m_Decl.size[2] = std::max(end, 0.0f);
    m_Decl.size[3] = std::max(startVariation, 0.0f);
    // Unlike the four values before it, the addition may be negative.
    m_Decl.size[4] = randomAddition;
}

void CParticleSystem::SetColors(const Color& start, const Color& middle, const Color& end)
{
    m_Decl.start_color = start;
    m_Decl.mid_color = middle;
    m_Decl.end_color = end;
}

void CParticleSystem::Render(graphics::CRenderer& renderer)
{
    if (!m_Texture || m_Count == 0) return;
    graphics::CRenderState& state = graphics::CRendererInternal::GetRenderState(renderer);
    const Color current = renderer.GetColor();
    if (current.A <= 0) return;
    graphics::CSurface* surface = m_Texture->GetSurface();
    graphics::d3d::IDirect3DTexture9* deviceTexture = surface ? surface->GetD3DTexture() : nullptr;
    if (!deviceTexture) return;
    // Vertices are transformed here on the processor, so particles under any transform can share a
    // batch.
    const FloatMatrix m = state.GetTransform() * state.GetScreenMatrix();
    graphics::CVertexBatcher& batcher = graphics::CRendererInternal::GetVertexBatcher(renderer);
    batcher.SetBlendMode(Has(m_Decl.flags, kAdditive) ? graphics::CRenderer::BlendAdditive
                                                      : graphics::CRenderer::BlendNormal);
    batcher.SetTexture(0, deviceTexture);
    batcher.SetPixelShader(graphics::CPixelShader::GetDeviceShader(state.GetPixelShader()));
    const bool clipping = !renderer.IsClippingOff() && state.GetClipPolygon() != nullptr;
    const bool statistics = g_Statistics;
    graphics::CRenderStatistics::Name statName;
    if (statistics) statName.AssignString(m_Decl.id.Name());

    const float tw = float(m_Texture->GetWidth());
    const float th = float(m_Texture->GetHeight());
    const float hw = tw * m_Scale.X / 2.0f;
    const float hh = th * m_Scale.Y / 2.0f;
    const bool animated = m_Texture->IsAnimated();
    const graphics::TexturePartRect first = m_Texture->GetFirstPartRect();
    float modulate[4];
    // Factors within 0..1 keep the products within a byte, so no channel spills into its neighbour
    // when they are packed.
    for (int k = 0; k < 4; ++k) modulate[k] = float(std::clamp(ChannelValue(current, k), 0, 255)) / 255.0f;

    // Particles go to the batcher a chunk at a time; a clipped particle alone.
    constexpr int kChunk = 64;
    graphics::RenderVertex vertices[kChunk * 6];
    int queued = 0;
    for (int i = 0; i < m_Count; ++i) {
        const Particle& p = m_Pool[std::size_t(i)];
        const float s = p.size;
        // Skips particles too small to see, and a NaN size as well.
        if (!(s >= 0.1f)) continue;
        if (statistics) {
            auto& stats = graphics::CRenderStatistics::Instance();
            stats.AddFillRate(statName, s * s * tw * m_Scale.X * th * m_Scale.Y, 1);
            stats.AddSourcePixels(statName, tw * th, 1);
        }
        // The frame follows the particle's own age, so particles born at different times show
        // different frames.
        const graphics::TexturePartRect uv =
            animated ? m_Texture->GetPartRect(m_Texture->GetFrameAtTime(p.age)) : first;
        // Size is a factor on the texture: 64 units wide at size 0.5 gives 32. The corners run top
        // left, top right, bottom left, bottom right, centred on zero so that the spin turns the
        // particle about its middle.
        FloatVector corners[4] = {{-hw * s, -hh * s}, {hw * s, -hh * s}, {-hw * s, hh * s}, {hw * s, hh * s}};
        if (FloatAbs(p.spin) > 0.01f) {
            const float c = CosFloat(p.spin);
            const float sn = SinFloat(p.spin);
            for (FloatVector& v : corners) v = {v.X * c - v.Y * sn, v.X * sn + v.Y * c};
        }
        for (FloatVector& v : corners) v = (v + p.position) * m;

        // At least 1, so lives of 0 or 1 ms do not divide by zero. With a life of 1000 and an age
        // of 750, the colour is halfway between the middle and the end colour.
        const std::uint16_t half = std::max<std::uint16_t>(std::uint16_t(p.life / 2), 1);
        const int from = p.age < half ? 0 : 1;
        const float t = std::clamp(p.age < half ? float(p.age) / half : float(p.age - half) / half, 0.0f, 1.0f);
        std::uint32_t channel[4];
        for (int k = 0; k < 4; ++k) {
            const float a = p.colors[from][k];
            const float b = p.colors[from + 1][k];
            channel[k] = std::uint32_t(TruncateToInt((a + (b - a) * t) * modulate[k]));
        }
        const std::uint32_t argb = channel[3] << 24 | channel[0] << 16 | channel[1] << 8 | channel[2];

        graphics::RenderVertex* v = vertices + queued * 6;
        // Two triangles sharing the edge from top right to bottom left.
        const int order[6] = {0, 1, 2, 2, 1, 3};
        const float us[4] = {uv.left, uv.right, uv.left, uv.right};
        const float vs[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
        for (int k = 0; k < 6; ++k) {
            const int c = order[k];
            v[k] = graphics::RenderVertex{corners[c].X, corners[c].Y, 0.0f, 1.0f, argb, 0, us[c], vs[c]};
        }
        if (clipping) {
            // Clipping may change the vertex count, so the work is done in a separate buffer. The
            // queue does not advance, and the next particle reuses the same slot. Fewer than three
            // vertices means nothing is left to draw.
            graphics::RenderVertex clipped[graphics::CRenderState::kMaxClipVertices];
            std::copy(v, v + 6, clipped);
            int count = 6;
            state.ClipPolygon(clipped, count);
            if (count >= 3) batcher.DrawPrimitive(graphics::d3d::D3DPT_TRIANGLELIST, clipped, count);
            continue;
        }
        if (++queued == kChunk) {
            batcher.DrawPrimitive(graphics::d3d::D3DPT_TRIANGLELIST, vertices, queued * 6);
            queued = 0;
        }
    }
    // Sends the last chunk, which is only partly filled.
    if (queued) batcher.DrawPrimitive(graphics::d3d::D3DPT_TRIANGLELIST, vertices, queued * 6);
}

} // namespace vx::misc::anim
