#include <cstring>

#include "api/json/json_reader.h"
#include "api/json/json_text.h"

namespace {

// The closing quote of a string whose characters start at `from`, or `end` when none comes.
// A backslash escapes the character after it, which steps over every escaped quote. Both
// searches only move forward, so a string full of escapes is still scanned once.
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

}  // namespace

JsonReader::Child JsonReader::StringChild(std::string_view key, const char* after_quote,
                                          const char* end) {
  const char* close = StringEnd(after_quote, end);
  return {key,
          {after_quote, static_cast<size_t>(close - after_quote)},
          nullptr,
          Kind::kString,
          close != end};
}

// Trailing whitespace is trimmed, so `true ` before a separator still reads as true.
JsonReader::Child JsonReader::ScalarChild(std::string_view key, std::string_view text) {
  text = TrimTrailingWhitespace(text);
  if (!text.empty() && text[0] == '"') {
    return StringChild(key, text.data() + 1, text.data() + text.size());
  }
  Kind kind = Kind::kPlain;
  if (!text.empty() && (text[0] == '-' || IsDecimalDigit(text[0]))) {
    kind = Kind::kNumber;
  } else if (text == "true") {
    kind = Kind::kTrue;
  } else if (text == "false") {
    kind = Kind::kFalse;
  }
  return {key, text, nullptr, kind};
}
