#pragma once
// The engine's own small wide formatter into a caller's buffer (the window
// title, the string table's text for a missing id). It knows "%%", and after a
// "%" the optional flag "0", width, "." precision and size letter "l", then
//   s      a wide string (const char16_t*), blanks before it up to the width;
//   i, d   a 32-bit integer, zeros (flag "0") or blanks before it up to the width;
//   u      the same, unsigned;
//   f      a double, through the C library's conversion of the same flags;
// any other letter is written as itself, without the "%", and takes no
// argument. At most capacity - 1 characters are written and the text is
// always terminated; the result is the number written. Capacity 0 writes
// nothing and gives 0.
#include <cstdarg>
#include <cstddef>

namespace vx::core {

int FormatW(char16_t* buffer, std::size_t capacity, const char16_t* format, ...);
int FormatWV(char16_t* buffer, std::size_t capacity, const char16_t* format, std::va_list args);

} // namespace vx::core
