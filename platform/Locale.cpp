#include "platform/Locale.h"

#include "platform/Platform.h"

#include <cstring>
#include <string>

namespace vx::platform {

namespace {

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

bool GetCurrentUserPreferredLanguage(char* buffer)
{
    if (!buffer) return false;
    // POSIX precedence for message catalogues: the first variable that is set
    // and not empty decides, even when its value is no usable language.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = GetEnvironment(name);
        if (!locale.empty()) break;
    }
    // language[_territory][.codeset][@modifier]
    const std::size_t end = locale.find_first_of("_.@");
    const std::string code = locale.substr(0, end);
    if (code.size() < 2 || code.size() > 3) return false;
    for (char c : code) {
        if (!IsLowerAscii(c)) return false;
    }
    std::memcpy(buffer, code.c_str(), code.size() + 1);
    return true;
}

} // namespace vx::platform
