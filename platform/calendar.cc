/*
 * Converts between calendar fields and a count of ticks since the start of 1601, in both
 * directions. Both conversions count years from March, so that a leap day falls at the end of a
 * year and month lengths follow one formula. Each reports input outside its range by returning
 * false and leaves the output untouched.
 */
#include <cstdint>

#include "platform/filetime.h"

namespace platform {
namespace {

constexpr std::int64_t kTicksPerDay = 86'400 * static_cast<std::int64_t>(kTicksPerSecond);
constexpr std::int64_t kMaxFileTime = INT64_MAX;

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table; CalendarToFileTime tests it before calling.
int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar. 1601 starts a
// 400-year cycle, which keeps the arithmetic on non-negative numbers.
std::int64_t DaysSince1601(std::int64_t year, int month, int day) {
  // January and February count as the end of the year before. For 1601-01-01, y is 0, the shifted
  // month 10 and the day of the year 306, so the result is 0.
  const std::int64_t y = (month <= 2 ? year - 1 : year) - 1600;
  const std::int64_t shifted_month = (month + 9) % 12;  // March = 0
  // (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31 for April, 61 for May.
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t days_since_1600_03_01 = y * 365 + y / 4 - y / 100 + y / 400 + day_of_year;
  return days_since_1600_03_01 - 306;  // 1600-03-01 .. 1601-01-01
}

}  // namespace

bool CalendarToFileTime(const CalendarTime& f, FILETIME& out) {
  // A leap second (60) is refused, and the day of the week is neither checked nor used.
  if (f.year < 1601 || f.year > 30827 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DaysInMonth(f.year, f.month) || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
      f.minute > 59 || f.second < 0 || f.second > 59 || f.millisecond < 0 || f.millisecond > 999) {
    return false;
  }
  const std::int64_t seconds =
      ((DaysSince1601(f.year, f.month, f.day) * 24 + f.hour) * 60 + f.minute) * 60 + f.second;
  out = static_cast<FILETIME>(seconds) * kTicksPerSecond + f.millisecond * kTicksPerMillisecond;
  return true;
}

bool FileTimeToCalendar(FILETIME time, CalendarTime& out) {
  // Larger values would turn negative in the signed arithmetic below.
  if (time > static_cast<FILETIME>(kMaxFileTime)) return false;
  const auto ticks = static_cast<std::int64_t>(time);
  const std::int64_t days = ticks / kTicksPerDay;
  std::int64_t rest = ticks % kTicksPerDay;

  // Inverse of DaysSince1601, counted from 1600-03-01 so that leap days end each year.
  const std::int64_t z = days + 306;
  const std::int64_t era = z / 146'097;
  const std::int64_t day_of_era = z % 146'097;
  // The corrections take out leap days before dividing by 365. Day 1460, the first February 29 of
  // the era, gives 1459 / 365 = 3 and so stays in year 3, where 1460 / 365 would already give 4.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Undoes the month formula: day 30 gives 0 (March) and day 31 gives 1 (April).
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);

  out.year = static_cast<int>(1600 + era * 400 + year_of_era + (month <= 2 ? 1 : 0));
  out.month = month;
  out.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  out.day_of_week = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = static_cast<int>(rest / (3600 * static_cast<std::int64_t>(kTicksPerSecond)));
  rest %= 3600 * static_cast<std::int64_t>(kTicksPerSecond);
  out.minute = static_cast<int>(rest / (60 * static_cast<std::int64_t>(kTicksPerSecond)));
  rest %= 60 * static_cast<std::int64_t>(kTicksPerSecond);
  out.second = static_cast<int>(rest / static_cast<std::int64_t>(kTicksPerSecond));
  rest %= static_cast<std::int64_t>(kTicksPerSecond);
  // Ticks below a whole millisecond are dropped, so converting back may give a slightly earlier
  // time.
  out.millisecond = static_cast<int>(rest / static_cast<std::int64_t>(kTicksPerMillisecond));
  return true;
}

}  // namespace platform
