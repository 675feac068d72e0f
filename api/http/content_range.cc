/*
 * Parses the value strictly from left to right, each number starting right after the separator
 * before it: "bytes 0-99/200" gives 0, 99 and 200.
 */
#include "api/http/content_range.h"

#include <charconv>
#include <system_error>

std::optional<ContentRange> ReadContentRange(std::string_view value) {
  constexpr std::string_view kUnit = "bytes ";
  if (!value.starts_with(kUnit)) return std::nullopt;
  const char* const end = value.data() + value.size();
  ContentRange range;
  auto [after_first, first_error] = std::from_chars(value.data() + kUnit.size(), end, range.first);
  // The comparison with `end` must come before the dereference, since a view has no terminator to
  // stop at.
  if (first_error != std::errc() || after_first == end || *after_first != '-') return std::nullopt;
  auto [after_last, last_error] = std::from_chars(after_first + 1, end, range.last);
  if (last_error != std::errc() || after_last == end || *after_last != '/') return std::nullopt;
  if (std::string_view(after_last + 1, end) == "*") return range;
  auto [after_total, total_error] = std::from_chars(after_last + 1, end, range.total);
  if (total_error != std::errc() || after_total != end) return std::nullopt;
  return range;
}
