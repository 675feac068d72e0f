// File times: 64-bit counts of 100-nanosecond ticks since 1601-01-01 00:00 UTC, and their
// conversions to and from calendar fields and between UTC and local time.
#pragma once

#include <cstdint>

using FILETIME = std::uint64_t;

namespace platform {

inline constexpr FILETIME kTicksPerMillisecond = 10'000;
inline constexpr FILETIME kTicksPerSecond = 10'000'000;

// Calendar fields of one moment, in whatever zone the caller means.
struct CalendarTime {
  int year = 0;         // 1601 .. 30827
  int month = 0;        // 1 .. 12
  int day_of_week = 0;  // 0 = Sunday; filled by FileTimeToCalendar, ignored by CalendarToFileTime
  int day = 0;          // 1 .. days of the month
  int hour = 0;         // 0 .. 23
  int minute = 0;       // 0 .. 59
  int second = 0;       // 0 .. 59
  int millisecond = 0;  // 0 .. 999
};

// Joins calendar fields into a file time. False when a field is out of its range (the year
// 1601 to 30827, the day within its month); `out` is then left alone.
bool CalendarToFileTime(const CalendarTime& fields, FILETIME& out);

// Splits a file time into calendar fields; the part below a millisecond is dropped. False for a
// time whose high bit is set.
bool FileTimeToCalendar(FILETIME time, CalendarTime& out);

// Shift a time between UTC and local time by the offset from UTC that is in force now, at the
// time of the run (from TZ), whatever offset applied at the moment being converted. False when
// the result would leave the range of file times.
bool UtcToLocalFileTime(FILETIME utc, FILETIME& local);
bool LocalToUtcFileTime(FILETIME local, FILETIME& utc);

}  // namespace platform
