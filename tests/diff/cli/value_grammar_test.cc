#include "diff/cli/value_grammar.h"

#include <gtest/gtest.h>

#include "api/client.h"
#include "diff/hash/hash_kind.h"
#include "tests/support/tz_scope.h"

namespace {

TEST(GetByteValue, ReadsDigitsGroupingPointAndUnit) {
  const std::pair<const wchar_t*, std::int64_t> cases[] = {
      {L"", 0},
      {L"200", 200},
      {L"10M", 10485760},
      {L"10m", 10485760},
      {L"10MB", 10485760},
      {L"10B", -1},
      {L"-5", -1},
      {L"1 K", -1},
      {L"1,024", 1024},
      {L"1.5K", 1536},
      {L"0.1K", 102},
      {L"1.5", 1},
      {L"2E", 2305843009213693952},
      {L"7E", 8070450532247928832},
      {L"8E", -1},  // beyond the signed 64-bit range
      {L"9223372036854775807", INT64_MAX},
      {L"9223372036854775808", -1},
      {L"7.9999999999999999999E", -1},  // the fraction carries it past the range
      {L"1.2.3", -1},                   // more than one point
      {L"ten", -1},                     // a unit letter without a digit
      {L"K", -1},
      {L".", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(GetByteValue(text), value) << text;
  // Hundreds of fraction digits, more than a double can hold as a number, are still a value.
  EXPECT_EQ(GetByteValue((L"2.5" + std::wstring(400, L'0') + L"K").c_str()), 2560);
  EXPECT_EQ(GetByteValue((L"3." + std::wstring(400, L'1')).c_str()), 3);
}

TEST(ProcessSizestr, ReadsRangesAndRefusesWhatDoesNotRead) {
  const struct {
    std::wstring text;
    bool read;
    std::int64_t min, max;  // when read
  } cases[] = {
      {L"-200", true, 0, 200}, {L"10M-", true, 10485760, 0}, {L"100-10", true, 10, 100},
      {L"0-0", true, 0, 0},    {L"-", true, 0, 0},           {L"10MB-1G", true, 10485760, 1 << 30},
      {L"200", false, 0, 0},   {L"x-1", false, 0, 0},        {L"ten-", false, 0, 0},
      {L"1-8E", false, 0, 0},  {L"1 K-", false, 0, 0},       {L"", false, 0, 0},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    EXPECT_EQ(process_sizestr(c.text.c_str(), p), c.read) << c.text;
    EXPECT_EQ(p.sizefilter, c.read) << c.text;
    EXPECT_EQ(p.sizemin, c.min) << c.text;  // a value that does not read changes nothing
    EXPECT_EQ(p.sizemax, c.max) << c.text;
  }
}

// A local date-time as a UTC file time in the zone of the test (UTC+1 all year).
std::int64_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                   int millisecond = 0) {
  FILETIME time;
  EXPECT_TRUE(
      platform::CalendarToFileTime({year, month, 0, day, hour, minute, second, millisecond}, time));
  return static_cast<std::int64_t>(time - 3600 * platform::kTicksPerSecond);
}

TEST(GetDateValue, ReadsLocalDateTimesWithAnySeparator) {
  TzScope zone("UTC-1");
  const std::pair<const wchar_t*, std::int64_t> cases[] = {
      {L"", 0},
      {L"abc", 0},
      {L"2010", Local(2010, 1, 1)},
      {L"20100102", Local(2010, 1, 2)},
      {L"2010/01/02", Local(2010, 1, 2)},
      {L"2010/1/2", Local(2010, 1, 2)},
      {L"1980/01/01.12:00", Local(1980, 1, 1, 12)},
      {L"19800101120000000", Local(1980, 1, 1, 12)},
      {L"2012/12/31,12:30:12.345", Local(2012, 12, 31, 12, 30, 12, 345)},
      {L"19800101120000000999", Local(1980, 1, 1, 12)},
      {L"2010/13/01", -1},
      {L"2010/01/01 24:00", -1},
      {L"1600", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(GetDateValue(text), value) << text;
}

TEST(ProcessDatestr, ReadsRangesAndRefusesWhatDoesNotRead) {
  TzScope zone("UTC-1");
  const struct {
    std::wstring text;
    bool read;
    FILETIME start, end;  // when read
  } cases[] = {
      {L"-20100101", true, 0, static_cast<FILETIME>(Local(2010, 1, 1))},
      {L"2012-2010", true, static_cast<FILETIME>(Local(2010, 1, 1)),
       static_cast<FILETIME>(Local(2012, 1, 1))},
      {L"1980/01/01.12:00-", true, static_cast<FILETIME>(Local(1980, 1, 1, 12)), 0},
      {L"-", true, 0, 0},
      {L"2010/13/01-", false, 0, 0},        // month 13
      {L"-2010/01/01 24:00", false, 0, 0},  // hour 24
      {L"2011/02/29-", false, 0, 0},        // no such day
      {L"1600-", false, 0, 0},              // before file times begin
      {L"yesterday-", false, 0, 0},         // no year: it would filter nothing
      {L"2010-today", false, 0, 0},
      {L"20100101", false, 0, 0},  // no "-"
  };
  for (const auto& c : cases) {
    param::paramdata p;
    EXPECT_EQ(process_datestr(c.text.c_str(), p), c.read) << c.text;
    EXPECT_EQ(p.datefilter, c.read) << c.text;
    EXPECT_EQ(p.datestart, c.start) << c.text;  // a value that does not read changes nothing
    EXPECT_EQ(p.dateend, c.end) << c.text;
  }
}

TEST(ProcessHashstr, ReadsNamesInAnyLetterCaseAndNamesTheFirstThatIsNone) {
  using namespace HashFilter;
  const struct {
    const wchar_t* text;
    std::uint32_t bits;
    std::optional<std::wstring> unknown;
  } cases[] = {
      {L"md5,sha1", MD5 | SHA1, std::nullopt},
      {L"MD5+SHA256", MD5 | SHA256, std::nullopt},
      {L"Md5", MD5, std::nullopt},
      {L"sha1; RipeMD160 | sha512  sha384", SHA1 | RIPEMD160 | SHA512 | SHA384, std::nullopt},
      {L",md5,", MD5, std::nullopt},
      {L"sha3", 0, L"sha3"},
      {L"SHA-256", 0, L"SHA-256"},
      {L"md5,sha3,sha4", 0, L"sha3"},  // nothing is taken from a value that does not read
      {L"sha384sha512", 0, L"sha384sha512"},
      {L"", 0, L""},
      {L" , ", 0, L" , "},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    EXPECT_EQ(process_hashstr(c.text, p), c.unknown) << c.text;
    EXPECT_EQ(p.hash, c.bits) << c.text;
  }
  for (const HashKind& kind : kHashKinds) {
    param::paramdata p;
    EXPECT_EQ(process_hashstr(UTF8toWideChar(kind.name).c_str(), p), std::nullopt);
    EXPECT_EQ(p.hash, kind.bit) << kind.name;
  }
}

}  // namespace
