// File times: 64-bit counts of 100-nanosecond ticks since 1601-01-01 00:00 UTC, and their
// conversions from Unix times, to and from calendar fields, and between UTC and local time.
#pragma once

#include <cstdint>
#include <ctime>

using FILETIME = std::uint64_t;

namespace platform {

inline constexpr FILETIME kTicksPerMillisecond = 10'000;
inline constexpr FILETIME kTicksPerSecond = 10'000'000;
// The file time of 1970-01-01 00:00 UTC, where Unix times start.
inline constexpr FILETIME kUnixEpoch = 116'444'736'000'000'000;

// A Unix time (seconds and nanoseconds since 1970, as the file system states them) to 100 ns. A
// time before 1601 gives 0.
FILETIME FileTimeFromUnix(const timespec& time);

// Milliseconds since 1970, as the service states its times: the milliseconds times 10000,
// truncated toward zero, plus kUnixEpoch, so 0.00005 gives kUnixEpoch. A time before 1601 wraps
// as the unsigned form of a negative count, which no conversion below accepts. A value that is
// not a number, or whose ticks do not fit in 64 bits, counts as 0: 1970, as an absent time.
FILETIME FileTimeFromUnixMilliseconds(double milliseconds);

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
