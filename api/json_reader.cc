#include "api/json_reader.h"

#include <algorithm>
#include <cstring>

#include "api/json_text.h"

std::shared_ptr<jsonitem> jsonitem::Create(std::string str) { return JsonReader(str).Read(); }

std::shared_ptr<jsonitem> JsonReader::Read() {
  SkipWhitespace();
  if (pos_ != end_ && (*pos_ == '[' || *pos_ == '{')) {
    std::shared_ptr<jsonitem> root = OpenContainer();
    ReadOpenContainers();
    return root;
  }
  return MakeScalar({pos_, static_cast<size_t>(end_ - pos_)});
}

// The innermost open container is either before one of its members (or elements) or after one.
// A container ends at the character that closes it or that it does not expect there, and the
// container around it goes on after that character.
void JsonReader::ReadOpenContainers() {
  bool after_member = false;
  while (!frames_.empty()) {
    if (after_member) {
      SkipWhitespace();
      if (pos_ == end_ || *pos_ != ',') {
        CloseContainer();
        continue;
      }
      ++pos_;
    }
    const Step step = ReadMember(frames_.back().object);
    if (step == Step::kEnded) CloseContainer();
    after_member = step != Step::kContainerOpened;
  }
}

JsonReader::Step JsonReader::ReadMember(bool object) {
  if (pos_ == end_) return Step::kEnded;
  SkipWhitespace();
  std::string_view key;
  if (object ? !ReadKey(key) : (pos_ != end_ && *pos_ == ']')) return Step::kEnded;
  if (pos_ != end_ && (*pos_ == '[' || *pos_ == '{')) {
    children_.push_back({key, nullptr});
    children_.back().item = OpenContainer();
    return Step::kContainerOpened;
  }
  std::shared_ptr<jsonitem> item;
  if (pos_ != end_ && *pos_ == '"') {
    const char* close = StringEnd(pos_ + 1, end_);
    item = MakeString(pos_ + 1, close, close != end_);
    pos_ = close == end_ ? end_ : close + 1;
  } else {
    // A scalar runs up to the next separator, whatever lies in between.
    const char closer = object ? '}' : ']';
    const char* stop = pos_;
    while (stop != end_ && *stop != ',' && *stop != closer) ++stop;
    item = MakeScalar({pos_, static_cast<size_t>(stop - pos_)});
    pos_ = stop;
  }
  children_.push_back({key, std::move(item)});
  return Step::kScalarRead;
}

// A key is the raw bytes up to the next quote, without escapes, and a colon follows it.
bool JsonReader::ReadKey(std::string_view& key) {
  if (pos_ == end_ || *pos_ != '"') return false;
  const char* begin = pos_ + 1;
  const auto* close = static_cast<const char*>(std::memchr(begin, '"', end_ - begin));
  if (close == nullptr) {
    pos_ = end_;
    return false;
  }
  key = {begin, static_cast<size_t>(close - begin)};
  pos_ = close + 1;
  SkipWhitespace();
  if (pos_ == end_ || *pos_ != ':') return false;
  ++pos_;
  SkipWhitespace();
  return true;
}

std::shared_ptr<jsonitem> JsonReader::OpenContainer() {
  const bool object = *pos_++ == '{';
  std::shared_ptr<jsonitem> item;
  if (object) {
    item = std::make_shared<json_object>();
  } else {
    item = std::make_shared<json_array>();
  }
  item->type = 4;
  frames_.push_back({item.get(), children_.size(), object});
  return item;
}

void JsonReader::CloseContainer() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (pos_ != end_) ++pos_;
  Child* first = children_.data() + frame.first_child;
  Child* last = children_.data() + children_.size();
  if (frame.object) {
    AdoptMembers(static_cast<json_object&>(*frame.container), first, last);
  } else {
    AdoptElements(static_cast<json_array&>(*frame.container), first, last);
  }
  children_.erase(children_.begin() + frame.first_child, children_.end());
}

// Members are kept in the order of their keys' bytes; of a repeated key, the value read last.
constexpr ptrdiff_t kFewMembers = 16;

void JsonReader::AdoptMembers(json_object& object, Child* first, Child* last) {
  const auto by_key = [](const Child& a, const Child& b) { return a.key < b.key; };
  if (last - first <= kFewMembers) {
    // Objects of a reply have a handful of members: sorting them in place is cheaper than the
    // buffer a stable sort asks for.
    for (Child* c = first + 1; c < last; ++c) {
      for (Child* d = c; d != first && by_key(d[0], d[-1]); --d) std::swap(d[0], d[-1]);
    }
  } else {
    std::stable_sort(first, last, by_key);
  }
  const auto is_last_of_key = [last](const Child* c) {
    return c + 1 == last || c[1].key != c->key;
  };
  size_t distinct = 0;
  for (const Child* c = first; c != last; ++c) distinct += is_last_of_key(c);
  object.members.reserve(distinct);
  for (Child* c = first; c != last; ++c) {
    if (is_last_of_key(c)) object.members.emplace_back(std::string(c->key), std::move(c->item));
  }
}

void JsonReader::AdoptElements(json_array& array, Child* first, Child* last) {
  array.elements.reserve(last - first);
  for (Child* c = first; c != last; ++c) array.elements.push_back(std::move(c->item));
}

void JsonReader::SkipWhitespace() {
  while (pos_ != end_ && IsJsonWhitespace(*pos_)) ++pos_;
}
