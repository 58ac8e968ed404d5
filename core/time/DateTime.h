#pragma once
// Calendar helpers: the current Unix time and the local date-time text
// "YYYY.MM.DD.hh.mm.ss" of the saved-game records, with the year counted from
// 1900 and the month from 0 (2024-03-05 10:20:30 is "0124.02.05.10.20.30").
#include <cstddef>
#include <cstdint>

namespace vx::core {

// Seconds since 1 January 1970.
void GetCurrentUnixTime(std::int64_t& out);

// Writes the local date-time text of `time` (seconds since 1970); false (and an
// empty buffer when there is room for one) when it does not fit or the time
// cannot be converted.
bool FormatLocalDateTime(std::int64_t time, char* buffer, std::size_t size);
// Reads that text back into seconds since 1970; false for anything but six
// dot-separated decimal numbers or a time the system cannot represent.
bool ParseLocalDateTime(std::int64_t& out, const char* text);

// The date of `seconds` (since 1970, universal time) in the user's short date
// format; true when text was written.
bool FormatShortDate(std::int32_t seconds, char* buffer, std::size_t size = 64);

} // namespace vx::core
