#pragma once
// Clocks, sleeping and calendar conversions for the time system and the frame
// timer.
#include <cstddef>
#include <cstdint>

namespace vx::platform {

// Milliseconds of a monotonic clock with sub-microsecond resolution, from an
// arbitrary origin. Double keeps the fraction for the whole life of a process.
double GetMonotonicMs();

// Sleeps at least `ms` milliseconds (0 yields).
void SleepMs(std::uint32_t ms);

// Best effort: asks the scheduler to favour the calling thread (a pacing
// thread). Unprivileged processes usually get false; nothing else changes.
bool RaiseCurrentThreadPriority();

// Seconds since 1 January 1970, UTC.
std::int64_t GetUnixTime();

// A broken-down calendar time: year counted from 1900, month from 0.
struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local calendar time of `time` (seconds since 1970); false when the
// system cannot represent it.
bool ToLocalCalendar(std::int64_t time, CalendarTime& out);
// Back to seconds since 1970 (daylight saving decided by the system); false
// when the fields give no representable time.
bool FromLocalCalendar(const CalendarTime& in, std::int64_t& out);

// The date of `time` (seconds since 1970, taken as universal time) in the
// user's short date format; false when nothing was written.
bool FormatShortDateUtc(std::int64_t time, char* buffer, std::size_t size);

} // namespace vx::platform
