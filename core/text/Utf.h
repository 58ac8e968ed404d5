#pragma once
// UTF-8 / UTF-16 conversions. The system's "ANSI code page" is UTF-8 here, so
// every narrow text widens by UTF-8 decoding. Malformed input never fails:
// each bad byte or lone surrogate becomes U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::core {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Length of a zero-terminated UTF-16 text (no std::char_traits dependency on wchar_t).
std::size_t Utf16Length(const char16_t* text);

// Narrow text through the ANSI code page (UTF-8) to wide, and back.
inline std::u16string AnsiToWide(std::string_view text) { return Utf8ToUtf16(text); }
inline std::string WideToAnsi(std::u16string_view text) { return Utf16ToUtf8(text); }

} // namespace vx::core
