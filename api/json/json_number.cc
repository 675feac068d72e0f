#include "api/json/json_number.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "api/json/json_text.h"

namespace {

size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && IsDecimalDigit(text[at])) ++at;
  return at;
}

// Where the number's leading digits, fraction and exponent lie within its text.
struct NumberParts {
  size_t mantissa_begin = 0, point = 0, mantissa_end = 0, end = 0;
  int64_t exponent = 0;
};

// Returns false when the text does not start with a number.
bool SplitNumber(std::string_view text, NumberParts& parts) {
  size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  parts.mantissa_begin = at;
  parts.point = at = SkipDigits(text, at);
  bool has_digits = at > parts.mantissa_begin;
  if (at < text.size() && text[at] == '.') {
    const size_t fraction_end = SkipDigits(text, at + 1);
    has_digits = has_digits || fraction_end > at + 1;
    at = fraction_end;
  }
  if (!has_digits) return false;  // a sign, a point or nothing
  parts.mantissa_end = parts.end = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
    const size_t exponent_end = SkipDigits(text, digits);
    if (exponent_end > digits) {
      parts.end = exponent_end;
      parts.exponent = ReadIntegerPrefix(text.substr(at + 1, exponent_end - at - 1));
    }
  }
  return true;
}

// A number out of a double's range overflows when its first significant digit stands to the
// left of the point (after the exponent is applied), and underflows otherwise.
bool Overflows(std::string_view text, const NumberParts& parts) {
  int64_t magnitude = 0;
  for (size_t at = parts.mantissa_begin; at < parts.mantissa_end; ++at) {
    if (text[at] == '.' || text[at] == '0') continue;
    magnitude = at < parts.point ? static_cast<int64_t>(parts.point - at)
                                 : -static_cast<int64_t>(at - parts.point - 1);
    break;
  }
  const int64_t limit = std::numeric_limits<int64_t>::max() / 2;
  return std::max(-limit, std::min(limit, parts.exponent)) + magnitude > 0;
}

}  // namespace

double ReadDoublePrefix(std::string_view text) {
  NumberParts parts;
  if (!SplitNumber(text, parts)) return 0.0;
  const bool negative = text[0] == '-';
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0.0;
  const auto result = std::from_chars(begin, text.data() + parts.end, value);
  if (result.ec == std::errc::result_out_of_range) {
    value = Overflows(text, parts) ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

int64_t ReadIntegerPrefix(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t first = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  // Accumulated toward the sign so that the most negative value needs no special case.
  int64_t value = 0;
  for (size_t at = first; at < text.size() && IsDecimalDigit(text[at]); ++at) {
    const int digit = text[at] - '0';
    if (negative) {
      if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) {
        return std::numeric_limits<int64_t>::min();
      }
      value = value * 10 - digit;
    } else {
      if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
        return std::numeric_limits<int64_t>::max();
      }
      value = value * 10 + digit;
    }
  }
  return value;
}

namespace {

// Every integer of up to 15 decimal digits is exact in a double.
constexpr size_t kExactDigits = 15;

// A text that is only an integer of that many digits, such as the sizes and times of a listing,
// is read in one pass. Returns false for any other text.
bool ReadShortInteger(std::string_view text, double& value, int64_t& integer) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > kExactDigits) return false;
  int64_t magnitude = 0;
  for (const char c : text) {
    if (!IsDecimalDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  integer = negative ? -magnitude : magnitude;
  value = static_cast<double>(magnitude);
  if (negative) value = -value;  // "-0" is the double -0.0
  return true;
}

}  // namespace

void ReadNumber(std::string_view text, double& value, int64_t& integer) {
  if (ReadShortInteger(text, value, integer)) return;
  value = ReadDoublePrefix(text);
  integer = ReadIntegerPrefix(text);
}
