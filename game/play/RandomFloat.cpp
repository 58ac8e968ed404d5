/*
 * Scales a generator number into a range.
 */
#include "game/play/RandomFloat.h"

#include "core/misc/Random.h"

namespace game {

float RandomFloat(vx::core::CRandom& random, float a, float b)
{
    if (b < a) return b;
    // For a 2, b 4 and number 12345: 2 + 0.0002 * 2345 = 2.469.
    return a + (b - a) / 10000.0f * static_cast<float>(random.Next() % 10000);
}

float RandomFloat(float a, float b) { return RandomFloat(vx::core::CRandom::Instance(), a, b); }

} // namespace game
