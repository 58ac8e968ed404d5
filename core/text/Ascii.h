#pragma once
// ASCII-only case folding for names in content files: XML element and attribute
// names and file extensions are matched without regard to case, and never by
// the locale.
#include <cstddef>
#include <string_view>

namespace vx::core {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

} // namespace vx::core
