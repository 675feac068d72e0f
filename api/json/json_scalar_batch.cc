/*
 * Makes a container's scalars in two steps: the constructor counts the children by kind and
 * allocates one block per kind, then Make fills the next free slot of the matching block. Slots go
 * out in call order without a bounds check, so Make must get the same children that were counted.
 * Child containers take no slot and are passed through.
 */
#include "api/json/json_scalar_batch.h"

#include <array>
#include <utility>

#include "api/json/json_number.h"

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
  // Entry i makes i + 1 items, so a count of 3 picks kMakers[2]. A count of 0 would index before
  // the table; Allocate rules it out.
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
std::shared_ptr<Item> JsonReader::ScalarBatch::Slots<Item>::Next() {
  // Points at one item but shares ownership of the whole block, so this allocates nothing.
  return std::shared_ptr<Item>(first, first.get() + used++);
}

JsonReader::ScalarBatch::ScalarBatch(const std::vector<const Child*>& children) {
  for (const Child* c : children) {
    strings_.count += c->kind == Kind::kString;
    numbers_.count += c->kind == Kind::kNumber;
    // Must match the kinds that reach the default case of Make, or plains_ would run out of slots.
    plains_.count +=
        c->kind != Kind::kContainer && c->kind != Kind::kString && c->kind != Kind::kNumber;
  }
  strings_.Allocate();
  numbers_.Allocate();
  plains_.Allocate();
}

std::shared_ptr<jsonitem> JsonReader::ScalarBatch::Make(const Child& child) {
  switch (child.kind) {
    case Kind::kContainer:
      return child.container;
    case Kind::kString: {
      std::shared_ptr<json_string> string = strings_.Next();
      string->type = 1;
      string->content = std::string(child.text);  // of just the text's size
      string->terminated = child.terminated;
      return string;
    }
    case Kind::kNumber: {
      std::shared_ptr<json_number> number = numbers_.Next();
      number->type = 2;
      ReadNumber(child.text, number->value, number->integer);
      return number;
    }
    default: {
      std::shared_ptr<jsonitem> plain = plains_.Next();
      // True and false share type 3 and differ only in is_true_; other plain text gets 0.
      plain->type = child.kind == Kind::kPlain ? 0 : 3;
      plain->is_true_ = child.kind == Kind::kTrue;
      return plain;
    }
  }
}
