/*
 * Turns attribute text into floats, integers, vectors and quads on top of std::from_chars, adding
 * what that call does not do itself: skipping leading whitespace, taking a leading plus, and
 * giving a value for numbers out of range. The float readers go through ScanFloat, which takes one
 * number off the front of a view and moves the view past it, so ScanValueFloats reads a list by
 * calling it repeatedly. The vector and quad readers first copy the current components into an
 * array, so a short or broken list replaces only the leading ones.
 */
#include "anim/ValueText.h"

#include "core/math/MathUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vx::misc::anim {

namespace {

std::string_view SkipSpace(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    return t;
}

// Whether a decimal number that does not fit a double is too large (rather
// than too small): its leading digit's power of ten plus its exponent is
// above 0.
bool IsTooLarge(std::string_view number)
{
    // 250e307 gives 2 + 307 = 309, too large; 0.001e-400 gives -3 - 400 = -403, too small.
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    std::int64_t power = 0;
    bool found = false;
    bool fraction = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!found && c != '0') {
                found = true;
                if (fraction) power -= 1;
            } else if (found && !fraction) {
                power += 1;
            } else if (!found && fraction) {
                power -= 1;
            }
        } else {
            break;
        }
    }
    std::int64_t exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        // The cap keeps exponent * 10 from overflowing on a long run of digits.
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), 1000000000);
        if (negative) exponent = -exponent;
    }
    return found && power + exponent > 0;
}

// One float from the front of t (advanced past it); false when none is there.
bool ScanFloat(std::string_view& t, float& out)
{
    t = SkipSpace(t);
    std::string_view s = t;
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars would accept the minus left after the plus, so "+-1" has to be refused here.
        if (!s.empty() && s.front() == '-') return false;
    }
    double value = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    // from_chars leaves value unwritten in this case, so the result is worked out from the matched
    // text.
    if (r.ec == std::errc::result_out_of_range) {
        // As the C library reports it: an infinity for a number too large,
        // 0 for one too small.
        const bool negative = !s.empty() && s.front() == '-';
        const double huge = std::numeric_limits<double>::infinity();
        value = IsTooLarge(std::string_view(s.data(), std::size_t(r.ptr - s.data()))) ? (negative ? -huge : huge)
                                                                                      : (negative ? -0.0 : 0.0);
    }
    // r.ptr points into the buffer t views, so the distance from t.data() also covers a plus
    // dropped only from s.
    t.remove_prefix(std::size_t(r.ptr - t.data()));
    // A finite double past the float range does not convert: it becomes infinite.
    constexpr double kMax = std::numeric_limits<float>::max();
    // A NaN fails both comparisons and reaches the plain cast, which keeps it a NaN.
    if (value > kMax)
        out = std::numeric_limits<float>::infinity();
    else if (value < -kMax)
        out = -std::numeric_limits<float>::infinity();
    else
        out = static_cast<float>(value);
    return true;
}

} // namespace

float ValueToFloat(std::string_view t)
{
    float v = 0.0f;
    return ScanFloat(t, v) ? v : 0.0f;
}

std::int32_t ValueToInt(std::string_view t)
{
    t = SkipSpace(t);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    long long value = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    if (r.ec == std::errc::invalid_argument) return 0;
    // Even 64 bits were too few and value is still 0, so the sign in the text picks the limit.
    if (r.ec == std::errc::result_out_of_range)
        return (!t.empty() && t.front() == '-') ? std::numeric_limits<std::int32_t>::min()
                                                : std::numeric_limits<std::int32_t>::max();
    return SaturateToInt(value);
}

void ScanValueFloats(std::string_view t, float* out, int count)
{
    // The first failure ends the reading: "1 x 3" sets out[0] and leaves the others, although a
    // number follows.
    for (int i = 0; i < count; ++i) {
        float v;
        if (!ScanFloat(t, v)) return;
        out[i] = v;
    }
}

void ScanValueVector(std::string_view t, FloatVector& v)
{
    // Text "5" read over (1, 2) gives (5, 2).
    float xy[2] = {v.X, v.Y};
    ScanValueFloats(t, xy, 2);
    v = {xy[0], xy[1]};
}

void ScanValueQuad(std::string_view t, FloatQuad& q)
{
    float c[8];
    for (int i = 0; i < 4; ++i) {
        c[2 * i] = q[i].X;
        c[2 * i + 1] = q[i].Y;
    }
    ScanValueFloats(t, c, 8);
    for (int i = 0; i < 4; ++i) q[i] = {c[2 * i], c[2 * i + 1]};
}

} // namespace vx::misc::anim
