#include "diff/cli/value_grammar.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string_view>
#include <utility>

#include "diff/hash/hash_kind.h"

namespace {

// The multiplier of a unit letter, or 0 for any other character.
std::int64_t UnitMultiplier(wchar_t c) {
  switch (std::towupper(c)) {
    case L'K':
      return std::int64_t{1} << 10;
    case L'M':
      return std::int64_t{1} << 20;
    case L'G':
      return std::int64_t{1} << 30;
    case L'T':
      return std::int64_t{1} << 40;
    case L'P':
      return std::int64_t{1} << 50;
    case L'E':
      return std::int64_t{1} << 60;
    default:
      return 0;
  }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Fraction digits beyond this many are below the precision of the computation even for the
// largest unit; taking more would only carry the digits past the range of a double.
constexpr int kFractionDigits = 19;

// Splits a "(first)-(second)" value at its first dash; false when there is none.
bool SplitRange(std::wstring_view text, std::wstring& first, std::wstring& second) {
  const size_t dash = text.find(L'-');
  if (dash == std::wstring_view::npos) return false;
  first = text.substr(0, dash);
  second = text.substr(dash + 1);
  return true;
}

// What separates the names of a /hash value.
constexpr const wchar_t* kHashNameSeparators = L",+;| \t\n\r\v\f";

// The kind whose name is `name`, letter case aside; null for none.
const HashFilter::HashKind* HashKindNamed(std::wstring_view name) {
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    const std::wstring_view lower = kind.lower;
    if (name.size() == lower.size() &&
        std::equal(name.begin(), name.end(), lower.begin(), [](wchar_t a, wchar_t b) {
          return static_cast<wchar_t>(std::towlower(a)) == b;
        })) {
      return &kind;
    }
  }
  return nullptr;
}

struct DateField {
  int width;
  int* value;
};

}  // namespace

std::int64_t GetByteValue(const wchar_t* str) {
  const bool empty = *str == L'\0';
  bool digits = false;  // a unit letter alone ("ten" reads as T) is no count
  std::int64_t integer = 0;
  double fraction = 0;  // the fraction digits as a whole number
  int fraction_count = 0;
  bool point = false;
  std::int64_t multiplier = 1;
  for (; *str != L'\0'; ++str) {
    const wchar_t c = *str;
    if (IsDigit(c)) {
      digits = true;
      if (point) {
        if (fraction_count == kFractionDigits) continue;
        fraction = fraction * 10 + (c - L'0');
        ++fraction_count;
      } else if (__builtin_mul_overflow(integer, 10, &integer) ||
                 __builtin_add_overflow(integer, c - L'0', &integer)) {
        return -1;
      }
    } else if (c == L',') {
      continue;
    } else if (c == L'.') {
      if (point) return -1;
      point = true;
    } else if (const std::int64_t unit = UnitMultiplier(c); unit != 0) {
      multiplier = unit;
      break;
    } else {
      return -1;
    }
  }
  if (!digits && !empty) return -1;
  std::int64_t whole;
  if (__builtin_mul_overflow(integer, multiplier, &whole)) return -1;
  if (!point) return whole;
  const double part = std::trunc(fraction / std::pow(10.0, fraction_count) * multiplier);
  std::int64_t result;
  if (part >= 0x1p63 || __builtin_add_overflow(whole, static_cast<std::int64_t>(part), &result)) {
    return -1;
  }
  return result;
}

bool process_sizestr(const wchar_t* sizestr, param::paramdata& param) {
  std::wstring low, high;
  if (!SplitRange(sizestr, low, high)) return false;
  std::int64_t min = GetByteValue(low.c_str());
  std::int64_t max = GetByteValue(high.c_str());
  if (min < 0 || max < 0) return false;
  if (min > 0 && max > 0 && min > max) std::swap(min, max);
  param.sizefilter = true;
  param.sizemin = min;
  param.sizemax = max;
  return true;
}

std::int64_t GetDateValue(const wchar_t* str) {
  platform::CalendarTime fields;
  const DateField order[] = {{4, &fields.year},       {2, &fields.month},  {2, &fields.day},
                             {2, &fields.hour},       {2, &fields.minute}, {2, &fields.second},
                             {3, &fields.millisecond}};
  size_t current = 0;
  int digits = 0;
  for (; *str != L'\0' && current < std::size(order); ++str) {
    if (IsDigit(*str)) {
      *order[current].value = *order[current].value * 10 + (*str - L'0');
      if (++digits < order[current].width) continue;
    } else if (digits == 0) {
      continue;  // a separator with no digit before it
    }
    ++current;
    digits = 0;
  }
  if (fields.year == 0) return 0;
  if (fields.month == 0) fields.month = 1;
  if (fields.day == 0) fields.day = 1;
  FILETIME local, utc;
  if (!platform::CalendarToFileTime(fields, local) || !platform::LocalToUtcFileTime(local, utc)) {
    return -1;
  }
  return static_cast<std::int64_t>(utc);
}

bool process_datestr(const wchar_t* datestr, param::paramdata& param) {
  std::wstring start_text, end_text;
  if (!SplitRange(datestr, start_text, end_text)) return false;
  FILETIME bounds[2];
  const std::wstring* texts[2] = {&start_text, &end_text};
  for (int i = 0; i < 2; ++i) {
    const std::int64_t value = GetDateValue(texts[i]->c_str());
    // A side that holds text but no year ("yesterday") would be open, filtering nothing.
    if (value == -1 || (value == 0 && !texts[i]->empty())) return false;
    bounds[i] = static_cast<FILETIME>(value);
  }
  if (bounds[0] != 0 && bounds[1] != 0 && bounds[0] > bounds[1]) std::swap(bounds[0], bounds[1]);
  param.datefilter = true;
  param.datestart = bounds[0];
  param.dateend = bounds[1];
  return true;
}

std::optional<std::wstring> process_hashstr(const wchar_t* hashstr, param::paramdata& param) {
  const std::wstring_view text(hashstr);
  std::uint32_t bits = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(kHashNameSeparators, start), text.size());
    const std::wstring_view name = text.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    const HashFilter::HashKind* kind = HashKindNamed(name);
    if (!kind) return std::wstring(name);
    bits |= kind->bit;
  }
  if (bits == 0) return std::wstring(text);
  param.hash |= bits;
  return std::nullopt;
}
