#pragma once
// Single-precision wrappers of the standard math functions and small helpers
// shared by the value types.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vx::misc {

inline float SinFloat(float angle) { return std::sin(angle); }
inline float CosFloat(float angle) { return std::cos(angle); }
inline float FloatSqrt(float value) { return std::sqrt(value); }
inline float SqrtFloat(float value) { return std::sqrt(value); }
inline float ArcCosine(float value) { return std::acos(value); }
inline float FloatAbs(float value) { return std::fabs(value); }

// The bounds may come in either order.
constexpr std::uint32_t Clamp(std::uint32_t value, std::uint32_t a, std::uint32_t b)
{
    if (a > b) {
        const std::uint32_t t = a;
        a = b;
        b = t;
    }
    if (value < a) return a;
    if (value > b) return b;
    return value;
}

constexpr float ClampFloat(float value, float a, float b)
{
    if (a > b) {
        const float t = a;
        a = b;
        b = t;
    }
    if (value < a) return a;
    if (value > b) return b;
    return value;
}

// strstr; a null text or pattern finds nothing.
inline const char* FindSubstring(const char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr) return nullptr;
    return std::strstr(text, pattern);
}

inline char* FindSubstring(char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr) return nullptr;
    return std::strstr(text, pattern);
}

// Float to int truncating toward zero. Out-of-range values saturate and NaN
// gives 0, where a plain cast would be undefined.
constexpr std::int32_t TruncateToInt(float value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Narrows a 64-bit intermediate to 32 bits, saturating.
constexpr std::int32_t SaturateToInt(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace vx::misc
