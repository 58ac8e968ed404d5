#pragma once
// Text forms of points and colours in XML. Locale-independent, never fail:
// whatever cannot be read keeps its default.
#include "core/math/Color.h"
#include "core/math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vx::misc {

// "x y" as two floats ("%f %f"); a coordinate that cannot be read stays 0.
FloatVector ParseFloatVector(std::string_view text);
inline FloatVector ParseFloatVector(const char* text)
{
    return ParseFloatVector(text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

// Up to count "%i" conversions separated by white space ("%i %i ..."): decimal,
// 0x hex or 0 octal, each long narrowed to 32 bits as the C library does. Stops
// at the first that cannot be read; the number read (the rest stay unchanged).
std::size_t ParseIntegers(std::string_view text, std::int32_t* values, std::size_t count);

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
