/*
 * Wraps the POSIX clocks, thread scheduling and the C library's calendar functions. CalendarTime
 * counts years and months as tm does, so the two local conversions copy fields without adjusting
 * them. Those two follow the process's time zone, while the short date is formatted from UTC.
 */
#include "platform/Clock.h"

#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace vx::platform {

double GetMonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

void SleepMs(std::uint32_t ms)
{
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool RaiseCurrentThreadPriority()
{
    sched_param param{};
    // Even the lowest SCHED_FIFO priority runs ahead of ordinary time-shared threads.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

std::int64_t GetUnixTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec);
}

bool ToLocalCalendar(std::int64_t time, CalendarTime& out)
{
    const time_t t = static_cast<time_t>(time);
    // Where time_t is narrower than 64 bits, this catches a time that would be cut.
    if (static_cast<std::int64_t>(t) != time) return false;
    tm parts{};
    if (!localtime_r(&t, &parts)) return false;
    out.year = parts.tm_year;
    out.month = parts.tm_mon;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return true;
}

bool FromLocalCalendar(const CalendarTime& in, std::int64_t& out)
{
    tm parts{};
    parts.tm_year = in.year;
    parts.tm_mon = in.month;
    parts.tm_mday = in.day;
    parts.tm_hour = in.hour;
    parts.tm_min = in.minute;
    parts.tm_sec = in.second;
    // Lets mktime decide on daylight saving; with 0, a summer noon would come out an hour off.
    // mktime also normalises the fields: month 0, day 32 becomes 1 February.
    parts.tm_isdst = -1;
    const time_t t = mktime(&parts);
    if (t == static_cast<time_t>(-1)) return false;
    out = static_cast<std::int64_t>(t);
    return true;
}

bool FormatShortDateUtc(std::int64_t time, char* buffer, std::size_t size)
{
    if (!buffer || size == 0) return false;
    // Every later failure leaves an empty string.
    buffer[0] = '\0';
    const time_t t = static_cast<time_t>(time);
    tm parts{};
    if (!gmtime_r(&t, &parts)) return false;
    // The user's LC_TIME conventions; the C locale when the environment names
    // none or one that is not installed.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    std::size_t written = 0;
    if (user) {
        written = strftime_l(buffer, size, "%x", &parts, user);
        freelocale(user);
    } else {
        written = strftime(buffer, size, "%x", &parts);
    }
    // strftime gives 0 when the text and its terminator do not fit, and the buffer's contents are
    // then undefined.
    if (written == 0) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace vx::platform
