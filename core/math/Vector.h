#pragma once
// Points, sizes and offsets: FloatVector in design-space units, IntVector in pixels.
// Plain values, single precision, nothing allocates.
#include "core/math/MathUtil.h"

#include <cstdint>

namespace vx::misc {

struct FloatVector;

struct IntVector {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr IntVector() = default;
    constexpr IntVector(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
    // Each coordinate truncated toward zero (saturating, NaN gives 0).
    constexpr explicit IntVector(const FloatVector& v);

    // Sums and differences wrap like the 32-bit registers they model instead of overflowing.
    constexpr IntVector operator+(const IntVector& o) const { return {Wrap(X, o.X, false), Wrap(Y, o.Y, false)}; }
    constexpr IntVector operator-(const IntVector& o) const { return {Wrap(X, o.X, true), Wrap(Y, o.Y, true)}; }
    constexpr IntVector& operator+=(const IntVector& o) { return *this = *this + o; }
    constexpr IntVector& operator-=(const IntVector& o) { return *this = *this - o; }

    // Integer division of each coordinate, truncating. A divisor of 0 gives (0, 0)
    // rather than a fault.
    constexpr IntVector operator/(std::int32_t divisor) const
    {
        if (divisor == 0) return {};
        return {SaturateToInt(static_cast<std::int64_t>(X) / divisor),
                SaturateToInt(static_cast<std::int64_t>(Y) / divisor)};
    }
    constexpr IntVector& operator/=(std::int32_t divisor) { return *this = *this / divisor; }

    // Square root of X * X + Y * Y, computed without overflow.
    float Length() const
    {
        const double x = X;
        const double y = Y;
        return static_cast<float>(std::sqrt(x * x + y * y));
    }

    constexpr bool operator==(const IntVector&) const = default;

private:
    static constexpr std::int32_t Wrap(std::int32_t a, std::int32_t b, bool subtract)
    {
        const std::uint32_t ua = static_cast<std::uint32_t>(a);
        const std::uint32_t ub = static_cast<std::uint32_t>(b);
        return static_cast<std::int32_t>(subtract ? ua - ub : ua + ub);
    }
};

struct FloatVector {
    float X = 0.0f;
    float Y = 0.0f;

    constexpr FloatVector() = default;
    constexpr FloatVector(float x, float y) : X(x), Y(y) {}
    constexpr explicit FloatVector(const IntVector& v) : X(static_cast<float>(v.X)), Y(static_cast<float>(v.Y)) {}

    constexpr FloatVector operator+(const FloatVector& o) const { return {X + o.X, Y + o.Y}; }
    constexpr FloatVector operator-(const FloatVector& o) const { return {X - o.X, Y - o.Y}; }
    constexpr FloatVector operator-() const { return {-X, -Y}; }
    constexpr FloatVector operator*(float s) const { return {X * s, Y * s}; }
    constexpr FloatVector operator/(float s) const { return {X / s, Y / s}; }

    constexpr FloatVector& operator+=(const FloatVector& o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    constexpr FloatVector& operator-=(const FloatVector& o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    constexpr FloatVector& operator*=(float s)
    {
        X *= s;
        Y *= s;
        return *this;
    }
    constexpr FloatVector& operator/=(float s)
    {
        X /= s;
        Y /= s;
        return *this;
    }

    float Length() const { return FloatSqrt(X * X + Y * Y); }
    constexpr float Dot(const FloatVector& o) const { return X * o.X + Y * o.Y; }

    // Both coordinates strictly within the tolerance.
    bool IsNear(const FloatVector& o, float tolerance) const
    {
        return FloatAbs(X - o.X) < tolerance && FloatAbs(Y - o.Y) < tolerance;
    }

    constexpr bool operator==(const FloatVector&) const = default;
};

constexpr FloatVector operator*(float s, const FloatVector& v) { return v * s; }

constexpr IntVector::IntVector(const FloatVector& v) : X(TruncateToInt(v.X)), Y(TruncateToInt(v.Y)) {}

// Offset at which the software cursor draws its picture from the mouse position.
inline constexpr FloatVector kCursorPictureOffset{9.0f, 9.0f};
// (50, 50), shared by the text object.
inline constexpr FloatVector kFiftyVector{50.0f, 50.0f};

} // namespace vx::misc
