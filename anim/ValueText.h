#pragma once
// Attribute values of the animation tables' XML sources, read as the C
// library reads numbers: a leading number is taken and the rest ignored, text
// that starts with no number gives 0, integers saturate at the 32-bit limits.
// Locale-independent; nothing throws.
#include "core/math/Color.h"
#include "core/math/Quad.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <string_view>

namespace vx::misc::anim {

float ValueToFloat(std::string_view text);
std::int32_t ValueToInt(std::string_view text);
// True only for the exact text "true".
inline bool ValueToBool(std::string_view text) { return text == "true"; }
// A signed decimal taken as the packed 0xAARRGGBB value.
inline Color ValueToColor(std::string_view text) { return Color(static_cast<std::uint32_t>(ValueToInt(text))); }
// "%f %f ..." into count floats; those that cannot be read keep their value.
void ScanValueFloats(std::string_view text, float* out, int count);
void ScanValueVector(std::string_view text, FloatVector& v);
// Eight floats: the corners' x and y, top-left first.
void ScanValueQuad(std::string_view text, FloatQuad& q);

} // namespace vx::misc::anim
