#include "diff/report/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "tests/support/tz_scope.h"

namespace {

TEST(Bytestring, ScalesByPowersOf1024WithTwoDecimals) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0.00Byte"},   {1, "1.00Byte"},         {1024, "1024.00Byte"}, {1025, "1.00KiB"},
      {1536, "1.50KiB"}, {1048576, "1024.00KiB"}, {1048577, "1.00MiB"},  {10485760, "10.00MiB"},
      {-1, "-1.00Byte"}, {INT64_MAX, "8.00EiB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(bytestring(size), text) << size;
}

// The two decimals are those of the standard library's fixed notation of the scaled double,
// halves (1.125 KiB, 1.375 KiB) included, for sizes written with integers and beyond.
TEST(Bytestring, RoundsAsTheFixedNotationOfTheScaledValue) {
  const auto fixed = [](std::int64_t size) {
    double value = static_cast<double>(size);
    int unit = 0;
    for (; value > 1024.0; ++unit) value /= 1024.0;
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end) +
           (unit == 0 ? "Byte" : std::string(1, "KMGTPE"[unit - 1]) + "iB");
  };
  std::vector<std::int64_t> sizes = {(std::int64_t{1} << 53) - 1, std::int64_t{1} << 53,
                                     (std::int64_t{1} << 53) + 3, INT64_MAX - 1};
  for (std::int64_t size = 0; size < 4096; ++size) sizes.push_back(size);
  for (std::int64_t size = 1024; size < (std::int64_t{1} << 40); size = size * 7 / 4 + 128) {
    for (std::int64_t near = size - 2; near <= size + 2; ++near) sizes.push_back(near);
  }
  std::uint64_t random = 0x9E3779B97F4A7C15;
  for (int i = 0; i < 20000; ++i) {
    random = random * 6364136223846793005 + 1442695040888963407;
    sizes.push_back(static_cast<std::int64_t>(random >> (1 + i % 63)));
  }
  for (const std::int64_t size : sizes) EXPECT_EQ(bytestring(size), fixed(size)) << size;
}

// 2014-03-05 07:08:09.012 UTC, and a little more below the millisecond.
constexpr FILETIME kMoment = 130384768890120000 + 9999;

TEST(Filetimestr, ShowsLocalTimeToTheMillisecond) {
  TzScope zone("UTC0");
  EXPECT_EQ(filetimestr(kMoment), "2014/03/05_07:08:09.012");
}

// Times of other days in between, and back, each show their own day: the day's text that is
// kept from one time to the next must never show for another day.
TEST(Filetimestr, ShowsEachTimesOwnDayWhateverCameBefore) {
  TzScope zone("UTC0");
  const std::pair<FILETIME, const char*> cases[] = {
      {kMoment, "2014/03/05_07:08:09.012"},
      {130385376000000000, "2014/03/06_00:00:00.000"},
      {130385375999990000, "2014/03/05_23:59:59.999"},
      {131012639999990000, "2016/02/29_23:59:59.999"},
      {0, "1601/01/01_00:00:00.000"},
      {INT64_MAX, "30828/09/14_02:48:05.477"},
      {kMoment, "2014/03/05_07:08:09.012"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(filetimestr(time), text) << time;
}

// A change of TZ within the process shows in the next time.
TEST(Filetimestr, FollowsAChangeOfTheZone) {
  {
    TzScope zone("UTC0");
    EXPECT_EQ(filetimestr(kMoment), "2014/03/05_07:08:09.012");
  }
  {
    TzScope zone("<+0530>-5:30");
    EXPECT_EQ(filetimestr(kMoment), "2014/03/05_12:38:09.012");
  }
  TzScope zone("<-10>10");
  EXPECT_EQ(filetimestr(kMoment), "2014/03/04_21:08:09.012");
}

TEST(Filetimestr, UsesTheOffsetInForceAtTheTimeOfTheRun) {
  // In this zone March 5 is winter time (+1 h), but the offset of today applies to every moment.
  TzScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const bool summer_now = today.tm_gmtoff == 7200;
  EXPECT_EQ(filetimestr(kMoment),
            summer_now ? "2014/03/05_09:08:09.012" : "2014/03/05_08:08:09.012");
}

TEST(Filetimestr, UnconvertibleTimeGivesEmptyText) {
  TzScope zone("UTC0");
  EXPECT_EQ(filetimestr(0x8000000000000000), "");
}

}  // namespace
