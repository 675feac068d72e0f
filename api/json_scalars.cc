#include <cstring>

#include "api/json_number.h"
#include "api/json_reader.h"
#include "api/json_text.h"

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

// Trailing whitespace is trimmed, so `true ` before a separator still reads as true.
std::shared_ptr<jsonitem> JsonReader::MakeScalar(std::string_view text) {
  text = TrimTrailingWhitespace(text);
  if (!text.empty() && text[0] == '"') {
    const char* end = text.data() + text.size();
    const char* close = StringEnd(text.data() + 1, end);
    return MakeString(text.data() + 1, close, close != end);
  }
  if (!text.empty() && (text[0] == '-' || IsDecimalDigit(text[0]))) return MakeNumber(text);
  auto item = std::make_shared<jsonitem>();
  if (text == "true" || text == "false") {
    item->type = 3;
    item->is_true_ = text == "true";
  }
  return item;
}

std::shared_ptr<jsonitem> JsonReader::MakeString(const char* after_quote, const char* close,
                                                 bool terminated) {
  auto item = std::make_shared<json_string>();
  item->type = 1;
  item->content.assign(after_quote, close);
  item->terminated = terminated;
  return item;
}

std::shared_ptr<jsonitem> JsonReader::MakeNumber(std::string_view text) {
  auto item = std::make_shared<json_number>();
  item->type = 2;
  item->value = ReadDoublePrefix(text);
  item->integer = ReadIntegerPrefix(text);
  return item;
}
