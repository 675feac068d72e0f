#include "api/json/json_text.h"

#include <cstring>

// Stepping over the character after each backslash steps over every escaped quote. Both searches
// only move forward, so a string full of escapes is still scanned once.
const char* StringEnd(const char* from, const char* end) {
  const char* quote = static_cast<const char*>(std::memchr(from, '"', end - from));
  while (quote != nullptr) {
    const auto* backslash = static_cast<const char*>(std::memchr(from, '\\', quote - from));
    if (backslash == nullptr) return quote;
    from = backslash + 2;  // within the text: the quote lies beyond the backslash
    if (from > quote) quote = static_cast<const char*>(std::memchr(from, '"', end - from));
  }
  return end;
}

std::string_view TrimTrailingWhitespace(std::string_view text) {
  while (!text.empty() && IsJsonWhitespace(text.back())) text.remove_suffix(1);
  return text;
}
