/*
 * Turns Unix times into dot-separated local calendar text and back, leaving the calendar
 * arithmetic to the platform layer. Formatting and parsing share one order of six fields, so a
 * change to one needs the same change in the other.
 */
#include "core/time/DateTime.h"

#include "platform/Clock.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace vx::core {

void GetCurrentUnixTime(std::int64_t& out) { out = platform::GetUnixTime(); }

bool FormatLocalDateTime(std::int64_t time, char* buffer, std::size_t size)
{
    if (!buffer || size == 0) return false;
    buffer[0] = '\0';
    platform::CalendarTime t;
    if (!platform::ToLocalCalendar(time, t)) return false;
    const int n = std::snprintf(buffer, size, "%04d.%02d.%02d.%02d.%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                                t.second);
    // snprintf returns the length it wanted to write. The usual text has 19 characters and so
    // needs 20 bytes; a cut-off one is cleared rather than left looking valid.
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool ParseLocalDateTime(std::int64_t& out, const char* text)
{
    if (!text) return false;
    int fields[6] = {};
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (p == end || *p != '.') return false;
            ++p;
        }
        // Widths are not enforced, so "124.2.5.10.20.30" reads the same as the padded form.
        const auto [next, ec] = std::from_chars(p, end, fields[i]);
        if (ec != std::errc() || next == p) return false;
        p = next;
    }
    if (p != end) return false;
    platform::CalendarTime t;
    t.year = fields[0];
    t.month = fields[1];
    t.day = fields[2];
    t.hour = fields[3];
    t.minute = fields[4];
    t.second = fields[5];
    return platform::FromLocalCalendar(t, out);
}

bool FormatShortDate(std::int32_t seconds, char* buffer, std::size_t size)
{
    return platform::FormatShortDateUtc(seconds, buffer, size);
}

} // namespace vx::core
