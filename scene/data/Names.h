#pragma once
// The two identities of the scene engine's data: names (the 88-character key
// strings whose 96-byte memory image the quest and script images store) and
// guids (64-bit numbers that the editor writes as text).
#include "core/strings/HashedString.h"

#include <cstdint>
#include <string_view>

namespace ka {

using KeyString = vx::misc::THashedString<char, 88>;
inline constexpr std::size_t kNameSize = sizeof(KeyString); // 96

// A guid text: character i (from 0) is a 6-bit digit ("0"-"9" 1-10, "A"-"Z"
// 11-36, "a"-"z" 37-62, "+" 63, anything else 0) ORed in at bit 6 i. Only 64
// bits exist, so the eleventh character gives its low 4 bits and the twelfth
// and later give nothing.
std::uint64_t DecodeGuid(std::string_view text);

} // namespace ka
