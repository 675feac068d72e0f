/*
 * Checks the two conversions into FILETIME counts of 100 ns from 1601: one from a `timespec`, one
 * from a `double` of milliseconds. Each test walks a table of inputs with the exact count
 * expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/filetime.h"

namespace {

using platform::kUnixEpoch;

// 999 ns hold nine whole ticks, so the remaining 99 ns are dropped.
TEST(UnixTime, FileSystemTimesKeepTheir100Nanoseconds) {
  const struct {
    timespec time;
    FILETIME expected;
  } cases[] = {
      {{0, 0}, kUnixEpoch},
      {{1, 999}, kUnixEpoch + 10'000'000 + 9},
      {{-11'644'473'600, 0}, 0},  // 1601-01-01
      {{-11'644'473'601, 0}, 0},  // before 1601: nothing earlier can be said
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileTimeFromUnix(c.time), c.expected);
}

// 1.23456 ms is 12345.6 ticks and gives 12345; NaN, infinity and values out of range give the
// epoch itself.
TEST(UnixTime, ServiceMillisecondsTruncateTowardZero) {
  const struct {
    double milliseconds;
    FILETIME expected;
  } cases[] = {
      {0, kUnixEpoch},           {1389744000000, 130342176000000000},  // 2014-01-15 00:00 UTC
      {0.00005, kUnixEpoch},     {1.23456, kUnixEpoch + 12345},
      {-0.5, kUnixEpoch - 5000}, {std::nan(""), kUnixEpoch},
      {1e300, kUnixEpoch},       {-std::numeric_limits<double>::infinity(), kUnixEpoch},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FileTimeFromUnixMilliseconds(c.milliseconds), c.expected) << c.milliseconds;
  }
}

}  // namespace
