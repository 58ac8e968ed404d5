#pragma once
// The program's text conversions under the names its loaders use. Narrow
// texts in the "ANSI code page" are UTF-8 here (AnsiToWide and WideToAnsi are
// in Utf.h), so every conversion is a UTF-8 / UTF-16 transcoding; malformed
// input becomes U+FFFD and never fails.
#include "core/text/Utf.h"

#include <string>
#include <string_view>

namespace vx::core {

inline std::u16string Utf8ToWide(std::string_view text) { return Utf8ToUtf16(text); }
inline std::string WideToUtf8(std::u16string_view text) { return Utf16ToUtf8(text); }
// UTF-8 through UTF-16 to the ANSI code page: the same text, with every
// malformed sequence replaced.
inline std::string Utf8ToAnsi(std::string_view text) { return WideToAnsi(Utf8ToWide(text)); }

} // namespace vx::core
