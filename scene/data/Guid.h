#pragma once
// Guids: 64-bit numbers that the editor writes as text.
#include <cstdint>
#include <string_view>

namespace ka {

// A guid text: character i (from 0) is a 6-bit digit ("0"-"9" 1-10, "A"-"Z"
// 11-36, "a"-"z" 37-62, "+" 63, anything else 0) ORed in at bit 6 i. Only 64
// bits exist, so the eleventh character gives its low 4 bits and the twelfth
// and later give nothing.
std::uint64_t DecodeGuid(std::string_view text);

} // namespace ka
