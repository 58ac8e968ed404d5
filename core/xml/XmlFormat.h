#pragma once
// Escaping of attribute values and the value formatters whose texts the
// settings readers parse back. Each function returns a zero-terminated text in
// a buffer of its own (one per thread) that its next call overwrites: copy the
// result before calling the same function again. Output does not depend on the
// locale.
#include "core/math/Color.h"
#include "core/math/Quad.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::core {

// "&" "<" ">" the double quote and the apostrophe as entities, every byte below
// 32 as "&#xHH;" (upper-case digits), all other bytes unchanged.
const char* EscapeXml(std::string_view text);
// EscapeXml of the text converted to UTF-8.
const char* EscapeXmlW(std::u16string_view text);
// EscapeXmlW of a narrow text widened through the ANSI code page (UTF-8 here).
const char* EscapeXmlAnsi(std::string_view text);
// The escaped form appended to out (no shared buffer).
void AppendEscapedXml(std::string& out, std::string_view text);

// 0 when x has no fractional part in thousandths (in single precision), else 3.
int FloatDecimals(float x);

const char* FormatInt(int value);
const char* FormatBool(bool value);
const char* FormatFloat(float value);
const char* FormatFloatVector(const vx::misc::FloatVector& value);
const char* FormatIntVector(const vx::misc::IntVector& value);
const char* FormatShortPair(std::int16_t first, std::int16_t second);
const char* FormatFloatRect(const vx::misc::FloatRect& value);
const char* FormatFloatBox(const vx::misc::FloatBox& value);
const char* FormatFloatQuad(const vx::misc::FloatQuad& value);
// The packed 0xAARRGGBB value as a signed decimal, so opaque colours are negative.
const char* FormatColor(const vx::misc::Color& value);

} // namespace vx::core
