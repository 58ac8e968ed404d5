/*
 * Takes the first two numbers from the release string that uname reports.
 */
#include "platform/SystemInfo.h"

#include <sys/utsname.h>

namespace vx::platform {

bool GetSystemVersion(int& major, int& minor)
{
    major = 0;
    minor = 0;
    struct utsname u {};
    if (::uname(&u) != 0) return false;
    const char* p = u.release;
    auto number = [&p](int& out) {
        bool any = false;
        while (*p >= '0' && *p <= '9') {
            // Further digits are consumed but not added once the value reaches 100000, so it stays
            // below 1000000 and cannot overflow.
            if (out < 100000) out = out * 10 + (*p - '0');
            ++p;
            any = true;
        }
        return any;
    };
    if (!number(major)) return false;
    if (*p == '.') {
        ++p;
        number(minor);
    }
    return true;
}

} // namespace vx::platform
