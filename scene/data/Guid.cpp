#include "scene/data/Guid.h"

namespace ka {

namespace {

constexpr std::size_t kGuidDigits = 11; // 10 full digits and 4 bits of the eleventh

std::uint64_t GuidDigit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<std::uint64_t>(c - '0' + 1);
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint64_t>(c - 'A' + 11);
    if (c >= 'a' && c <= 'z') return static_cast<std::uint64_t>(c - 'a' + 37);
    return c == '+' ? 63u : 0u;
}

} // namespace

std::uint64_t DecodeGuid(std::string_view text)
{
    std::uint64_t guid = 0;
    const std::size_t count = text.size() < kGuidDigits ? text.size() : kGuidDigits;
    // Shifting by 64 or more is undefined, so the loop stops at the last digit
    // that has bits left; the shift of the eleventh drops its top two bits.
    for (std::size_t i = 0; i < count; ++i) guid |= GuidDigit(text[i]) << (6 * i);
    return guid;
}

} // namespace ka
