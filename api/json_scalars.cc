#include <array>
#include <cstring>
#include <utility>

#include "api/json_number.h"
#include "api/json_reader.h"
#include "api/json_scalar_batch.h"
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

namespace {

template <typename Item, size_t kCount>
std::shared_ptr<Item> MakeFixedCount() {
  auto block = std::make_shared<std::array<Item, kCount>>();
  return std::shared_ptr<Item>(block, block->data());
}

// A few items with their reference count, in one allocation of just their size (an allocation
// of an array of any count would round up to a larger one).
template <typename Item, size_t... kCounts>
std::shared_ptr<Item> MakeFewItems(size_t count, std::index_sequence<kCounts...>) {
  using Maker = std::shared_ptr<Item> (*)();
  static constexpr Maker kMakers[] = {&MakeFixedCount<Item, kCounts + 1>...};
  return kMakers[count - 1]();
}

constexpr size_t kFewItems = 8;

template <typename Item>
std::shared_ptr<Item> MakeItems(size_t count) {
  if (count <= kFewItems) return MakeFewItems<Item>(count, std::make_index_sequence<kFewItems>());
  std::shared_ptr<Item[]> items = std::make_shared<Item[]>(count);
  return std::shared_ptr<Item>(items, items.get());
}

}  // namespace

template <typename Item>
void JsonReader::ScalarBatch::Slots<Item>::Allocate() {
  if (count > 0) first = MakeItems<Item>(count);
}

template <typename Item>
std::shared_ptr<jsonitem> JsonReader::ScalarBatch::Slots<Item>::Next() {
  return std::shared_ptr<jsonitem>(first, first.get() + used++);
}

JsonReader::ScalarBatch::ScalarBatch(const Child* first, const Child* last) {
  for (const Child* c = first; c != last; ++c) {
    strings_.count += c->kind == Kind::kString;
    numbers_.count += c->kind == Kind::kNumber;
    plains_.count += c->kind == Kind::kTrue || c->kind == Kind::kFalse || c->kind == Kind::kPlain;
  }
  strings_.Allocate();
  numbers_.Allocate();
  plains_.Allocate();
}

std::shared_ptr<jsonitem> JsonReader::ScalarBatch::Make(const Child& child) {
  std::shared_ptr<jsonitem> item;
  switch (child.kind) {
    case Kind::kContainer:
      return child.container;
    case Kind::kString: {
      item = strings_.Next();
      auto& string = static_cast<json_string&>(*item);
      string.content = std::string(child.text);  // of just the text's size
      string.terminated = child.terminated;
      item->type = 1;
      return item;
    }
    case Kind::kNumber: {
      item = numbers_.Next();
      auto& number = static_cast<json_number&>(*item);
      number.value = ReadDoublePrefix(child.text);
      number.integer = ReadIntegerPrefix(child.text);
      item->type = 2;
      return item;
    }
    default:
      item = plains_.Next();
      item->type = child.kind == Kind::kPlain ? 0 : 3;
      item->is_true_ = child.kind == Kind::kTrue;
      return item;
  }
}
