#pragma once
// The engine's random numbers: the classic C runtime's rand() sequence
// (multiplier 214013, increment 2531011, bits 16 to 30 of the state), so a
// seed gives the same numbers on every platform and tests can fix it. The
// application seeds the process's generator at start-up; particles, puzzles
// and music draw from it. Main thread only.
#include <cstdint>

namespace vx::core {

class CRandom {
public:
    // The largest value Next returns.
    static constexpr std::int32_t kMax = 0x7FFF;

    // The process's generator.
    static CRandom& Instance();

    // Seed 1, as the C runtime starts.
    CRandom() = default;
    explicit CRandom(std::uint32_t seed) : m_State(seed) {}

    void Seed(std::uint32_t seed) { m_State = seed; }
    // 0 to kMax.
    std::int32_t Next()
    {
        m_State = m_State * 214013u + 2531011u;
        return static_cast<std::int32_t>((m_State >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t m_State = 1;
};

} // namespace vx::core
