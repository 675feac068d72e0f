#include "api/json_reader.h"

#include <algorithm>
#include <cstring>

#include "api/json_scalar_batch.h"
#include "api/json_text.h"

std::shared_ptr<jsonitem> jsonitem::Create(std::string str) { return JsonReader(str).Read(); }

std::shared_ptr<jsonitem> ReadJsonBody(const std::vector<char>& body) {
  return JsonReader({body.data(), body.size()}).Read();
}

std::shared_ptr<jsonitem> JsonReader::Read() {
  SkipWhitespace();
  if (pos_ != end_ && (*pos_ == '[' || *pos_ == '{')) {
    std::shared_ptr<jsonitem> root = OpenContainer();
    ReadOpenContainers();
    return root;
  }
  Child child = ScalarChild({}, {pos_, static_cast<size_t>(end_ - pos_)});
  return ScalarBatch(&child, &child + 1).Make(child);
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
    children_.push_back({key, {}, nullptr, Kind::kContainer});
    children_.back().container = OpenContainer();
    return Step::kContainerOpened;
  }
  if (pos_ != end_ && *pos_ == '"') {
    children_.push_back(StringChild(key, pos_ + 1, end_));
    const Child& read = children_.back();
    pos_ = read.terminated ? read.text.data() + read.text.size() + 1 : end_;
    return Step::kScalarRead;
  }
  // Any other value runs up to the next separator, whatever lies in between.
  const char closer = object ? '}' : ']';
  const char* stop = pos_;
  while (stop != end_ && *stop != ',' && *stop != closer) ++stop;
  children_.push_back(ScalarChild(key, {pos_, static_cast<size_t>(stop - pos_)}));
  pos_ = stop;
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
    last = KeepLastOfEachKey(first, last);
    ScalarBatch scalars(first, last);
    auto& members = static_cast<json_object&>(*frame.container).members;
    members.reserve(last - first);
    for (Child* c = first; c != last; ++c) members.emplace_back(c->key, scalars.Make(*c));
  } else {
    ScalarBatch scalars(first, last);
    auto& elements = static_cast<json_array&>(*frame.container).elements;
    elements.reserve(last - first);
    for (Child* c = first; c != last; ++c) elements.push_back(scalars.Make(*c));
  }
  children_.erase(children_.begin() + frame.first_child, children_.end());
}

constexpr ptrdiff_t kFewMembers = 16;

// Orders the members by the bytes of their keys and keeps, of a repeated key, the value read
// last. Returns the new end of the range.
JsonReader::Child* JsonReader::KeepLastOfEachKey(Child* first, Child* last) {
  const auto by_key = [](const Child& a, const Child& b) { return a.key < b.key; };
  if (last - first <= kFewMembers) {
    // Objects of a reply have a handful of members: sorting them in place is cheaper than the
    // buffer a stable sort asks for.
    for (ptrdiff_t i = 1; i < last - first; ++i) {
      for (ptrdiff_t j = i; j > 0 && by_key(first[j], first[j - 1]); --j) {
        std::swap(first[j], first[j - 1]);
      }
    }
  } else {
    std::stable_sort(first, last, by_key);
  }
  ptrdiff_t kept = 0;
  for (ptrdiff_t i = 0; i < last - first; ++i) {
    if (i + 1 < last - first && first[i + 1].key == first[i].key) continue;
    if (kept != i) first[kept] = std::move(first[i]);
    ++kept;
  }
  return first + kept;
}

void JsonReader::SkipWhitespace() {
  while (pos_ != end_ && IsJsonWhitespace(*pos_)) ++pos_;
}
