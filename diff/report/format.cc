#include "diff/report/format.h"

#include <charconv>
#include <cstdint>

namespace {

// Writes `value` as exactly `digits` decimal digits, with leading zeros, and returns the end.
char* PutDigits(char* at, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + digits;
}

char* PutField(char* at, int value, int digits, char separator) {
  at = PutDigits(at, value, digits);
  *at = separator;
  return at + 1;
}

constexpr FILETIME kTicksPerDay = 86'400 * platform::kTicksPerSecond;

// "YYYY/MM/DD_" of the local day `day` (days since 1601). A listing shows many times of few
// days, so the calendar is asked once per day rather than once per time.
const std::string& DayText(FILETIME day) {
  thread_local FILETIME cached_day = ~FILETIME{0};
  thread_local std::string text;
  if (day != cached_day) {
    platform::CalendarTime fields;
    platform::FileTimeToCalendar(day * kTicksPerDay, fields);
    char buffer[16];
    // Years past 9999 (up to 30828) take a fifth digit.
    char* at = PutField(buffer, fields.year, fields.year > 9999 ? 5 : 4, '/');
    at = PutField(at, fields.month, 2, '/');
    at = PutField(at, fields.day, 2, '_');
    text.assign(buffer, at);
    cached_day = day;
  }
  return text;
}

// Writes size / 1024^unit with two decimals, as std::to_chars writes the exact value of that
// double (rounded half to even), from integers: a verbose listing writes one per entry, and the
// double's formatting cost more than the rest of its line. Sizes from 0 to 2^53, whose double is
// exact; nothing for others.
char* PutHundredths(char* at, std::int64_t size, int unit) {
  constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;
  if (size < 0 || size > kExactInDouble) return nullptr;
  const int shift = 10 * unit;
  const std::uint64_t scaled = static_cast<std::uint64_t>(size) * 100;
  std::uint64_t hundredths = scaled >> shift;
  if (shift > 0) {
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && hundredths % 2 == 1)) ++hundredths;
  }
  at = std::to_chars(at, at + 20, hundredths / 100).ptr;
  *at++ = '.';
  return PutDigits(at, static_cast<int>(hundredths % 100), 2);
}

}  // namespace

// std::to_chars is exact and knows no locale, as the classic stream's fixed notation.
std::string bytestring(std::int64_t size) {
  static constexpr const char* kUnits[] = {"Byte", "KiB", "MiB", "GiB", "TiB",
                                           "PiB",  "EiB", "ZiB", "YiB"};
  double value = static_cast<double>(size);
  int unit = 0;
  while (value > 1024.0) {
    value *= 0.0009765625;
    ++unit;
  }
  char text[32];
  char* end = PutHundredths(text, size, unit);
  if (!end) end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end) + kUnits[unit];
}

void AppendFileTime(std::string& out, const FILETIME& t) {
  FILETIME local;
  if (!platform::UtcToLocalFileTime(t, local)) return;
  const FILETIME day = local / kTicksPerDay;
  const FILETIME milliseconds = local % kTicksPerDay / platform::kTicksPerMillisecond;
  const auto seconds = static_cast<int>(milliseconds / 1000);
  char clock[16];
  char* at = PutField(clock, seconds / 3600, 2, ':');
  at = PutField(at, seconds / 60 % 60, 2, ':');
  at = PutField(at, seconds % 60, 2, '.');
  at = PutDigits(at, static_cast<int>(milliseconds % 1000), 3);
  out += DayText(day);
  out.append(clock, at);
}

std::string filetimestr(const FILETIME& t) {
  std::string text;
  AppendFileTime(text, t);
  return text;
}
