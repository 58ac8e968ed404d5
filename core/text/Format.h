#pragma once
// printf-style formatting that works the same for narrow and wide output.
// Conversions follow the C library; "%ls"/"%S" take a const char16_t* (the wide
// strings of this program are UTF-16), "%s" a const char*, "%lc" a char16_t.
// Output is UTF-8 for Format and UTF-16 for FormatW.
#include <cstdarg>
#include <string>

namespace vx::core {

std::string Format(const char* format, ...);
std::string FormatV(const char* format, std::va_list args);
// FormatV's text appended to out, whose room a caller that formats often keeps.
void FormatAppendV(std::string& out, const char* format, std::va_list args);

std::u16string FormatW(const char16_t* format, ...);
std::u16string FormatWV(const char16_t* format, std::va_list args);

} // namespace vx::core
