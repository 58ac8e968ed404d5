#pragma once
// Text forms of points and colours in XML. Locale-independent, never fail:
// whatever cannot be read keeps its default.
#include "core/math/Color.h"
#include "core/math/Vector.h"

#include <cstring>
#include <string_view>

namespace vx::misc {

// "x y" as two floats ("%f %f"); a coordinate that cannot be read stays 0.
FloatVector ParseFloatVector(std::string_view text);
inline FloatVector ParseFloatVector(const char* text)
{
    return ParseFloatVector(text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

// Empty text: all four channels 0. "#a r g b": integers in C "%hi" form (decimal,
// 0x hex or 0 octal), starting from opaque white so missing channels stay 255,
// nothing clamped. Anything else: a signed decimal of the packed 0xAARRGGBB
// value, saturating at the 32-bit limits, so opaque colours are negative.
Color ParseColor(std::string_view text);
inline Color ParseColor(const char* text)
{
    return ParseColor(text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

} // namespace vx::misc
