/*
 * Converts between calendar fields and FILETIME, which counts 100 ns ticks from the start of 1601
 * in UTC, and compares both directions. Fixed moments pin the absolute values, and a sweep over
 * days then shows that the two conversions are inverse to each other. The local time test works on
 * tick counts alone, under a zone set for its duration.
 */
#include <gtest/gtest.h>

#include "platform/filetime.h"
#include "tests/support/tz_scope.h"

namespace {

using platform::CalendarTime;

// The third field is the day of the week, counted from Sunday as 0: 1 January 1970 was a Thursday,
// 4.
TEST(Calendar, KnownMomentsConvertBothWays) {
  const struct {
    CalendarTime fields;
    FILETIME time;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000},
      {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0},
  };
  for (const auto& c : cases) {
    // Starts at 1 so that a conversion that never writes its result fails the first case, where 0
    // is expected.
    FILETIME time = 1;
    ASSERT_TRUE(platform::CalendarToFileTime(c.fields, time));
    EXPECT_EQ(time, c.time);
    CalendarTime fields;
    ASSERT_TRUE(platform::FileTimeToCalendar(c.time, fields));
    EXPECT_EQ(fields.year, c.fields.year);
    EXPECT_EQ(fields.month, c.fields.month);
    EXPECT_EQ(fields.day, c.fields.day);
    EXPECT_EQ(fields.day_of_week, c.fields.day_of_week);
    EXPECT_EQ(fields.hour, c.fields.hour);
    EXPECT_EQ(fields.minute, c.fields.minute);
    EXPECT_EQ(fields.second, c.fields.second);
    EXPECT_EQ(fields.millisecond, c.fields.millisecond);
  }
}

// Each case breaks one limit, such as 29 February in 1900, a century year that is no leap year.
// The output must keep its 42.
TEST(Calendar, FieldsOutOfRangeAreRejected) {
  const CalendarTime cases[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0},   {2010, 13, 0, 1, 0, 0, 0, 0},
      {2010, 0, 0, 1, 0, 0, 0, 0},   {2010, 2, 0, 29, 0, 0, 0, 0},   {1900, 2, 0, 29, 0, 0, 0, 0},
      {2010, 4, 0, 31, 0, 0, 0, 0},  {2010, 1, 0, 1, 24, 0, 0, 0},   {2010, 1, 0, 1, 0, 60, 0, 0},
      {2010, 1, 0, 1, 0, 0, 60, 0},  {2010, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const CalendarTime& fields : cases) {
    FILETIME time = 42;
    EXPECT_FALSE(platform::CalendarToFileTime(fields, time)) << fields.year << "-" << fields.month;
    EXPECT_EQ(time, 42u);
  }
}

TEST(Calendar, EveryDayOf400YearsRoundTrips) {
  constexpr FILETIME kDay = 864000000000;
  // 400 * 365 + 97 leap days = 146097, one full cycle of the Gregorian calendar.
  for (FILETIME day = 0; day < 146097; ++day) {
    CalendarTime fields;
    ASSERT_TRUE(platform::FileTimeToCalendar(day * kDay, fields));
    FILETIME back;
    ASSERT_TRUE(platform::CalendarToFileTime(fields, back));
    ASSERT_EQ(back, day * kDay);
  }
}

TEST(Calendar, TimeWithHighBitSetCannotBeSplit) {
  CalendarTime fields;
  EXPECT_FALSE(platform::FileTimeToCalendar(0x8000000000000000, fields));
}

TEST(LocalTime, AppliesTheOffsetInForceNow) {
  TzScope zone("UTC-5");  // five hours east of Greenwich, all year
  FILETIME local, utc;
  ASSERT_TRUE(platform::UtcToLocalFileTime(0, local));
  EXPECT_EQ(local, 5 * 3600 * platform::kTicksPerSecond);
  ASSERT_TRUE(platform::LocalToUtcFileTime(local, utc));
  EXPECT_EQ(utc, 0u);
  EXPECT_FALSE(platform::LocalToUtcFileTime(0, utc));  // before 1601 in UTC
}

}  // namespace
