#include "api/json/json_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "api/json/json_scalar_batch.h"
#include "api/json/json_text.h"
#include "platform/pages.h"

namespace {

// Room for `more` elements after those of `elements`: the first batch gets just its own, later
// ones double the room, as the vector's own growth would, but each larger room is asked for in
// huge pages before the elements move in. An array of millions of elements passes through rooms
// of hundreds of MiB, and a fault for each small page of them would cost more than the reading.
void MakeRoom(std::vector<std::shared_ptr<jsonitem>>& elements, size_t more) {
  const size_t needed = elements.size() + more;
  if (needed <= elements.capacity()) return;
  const size_t room = elements.empty() ? needed : std::max(needed, 2 * elements.capacity());
  std::vector<std::shared_ptr<jsonitem>> larger;
  platform::ReserveInHugePages(larger, room);
  std::move(elements.begin(), elements.end(), std::back_inserter(larger));
  elements.swap(larger);
}

}  // namespace

std::shared_ptr<jsonitem> ReadJsonBody(const std::vector<char>& body) {
  JsonReader reader({body.data(), body.size()});
  std::shared_ptr<jsonitem> reply = reader.Read();
  return reader.RanOut() ? nullptr : reply;
}

std::shared_ptr<jsonitem> JsonReader::Read() {
  SkipWhitespace();
  if (pos_ != end_ && (*pos_ == '[' || *pos_ == '{')) {
    std::shared_ptr<jsonitem> root = OpenContainer();
    ReadOpenContainers();
    return root;
  }
  const Child child = ScalarChild({}, {pos_, static_cast<size_t>(end_ - pos_)});
  return ScalarBatch({&child}).Make(child);
}

// The innermost open container is either before one of its members (or elements) or after one.
// A container ends at the character that closes it or that it does not expect there, and the
// container around it goes on after that character.
void JsonReader::ReadOpenContainers() {
  bool after_member = false;
  while (!frames_.empty()) {
    // A long array takes its elements in batches as it goes, so that what is read but not made
    // yet stays small however many elements the array has.
    const Frame& innermost = frames_.back();
    if (!innermost.object && children_.size() - innermost.first_child >= kElementBatch) {
      MakeChildren(innermost);
    }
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
  if (pos_ == end_) {
    ran_out_ = true;
  } else {
    ++pos_;
  }
  MakeChildren(frame);
}

void JsonReader::MakeChildren(const Frame& frame) {
  kept_.clear();
  for (auto c = children_.begin() + frame.first_child; c != children_.end(); ++c) {
    kept_.push_back(&*c);
  }
  if (frame.object) {
    KeepLastOfEachKey(kept_);
    ScalarBatch scalars(kept_);
    auto& members = static_cast<json_object&>(*frame.container).members;
    members.reserve(kept_.size());
    for (const Child* c : kept_) members.emplace_back(c->key, scalars.Make(*c));
  } else {
    ScalarBatch scalars(kept_);
    auto& elements = static_cast<json_array&>(*frame.container).elements;
    MakeRoom(elements, kept_.size());
    for (const Child* c : kept_) elements.push_back(scalars.Make(*c));
  }
  children_.erase(children_.begin() + frame.first_child, children_.end());
}

constexpr size_t kFewMembers = 16;

// Orders the members by the bytes of their keys and keeps, of a repeated key, the value read
// last.
void JsonReader::KeepLastOfEachKey(std::vector<const Child*>& members) {
  // The keys of one object mostly differ in their first byte, which decides without a call.
  const auto key_before = [](const Child* a, const Child* b) {
    if (!a->key.empty() && !b->key.empty() && a->key[0] != b->key[0]) {
      return static_cast<unsigned char>(a->key[0]) < static_cast<unsigned char>(b->key[0]);
    }
    return a->key < b->key;
  };
  if (members.size() <= kFewMembers) {
    // Objects of a reply have a handful of members: sorting them in place is cheaper than the
    // buffer a stable sort asks for.
    for (size_t next = 1; next < members.size(); ++next) {
      const Child* moving = members[next];
      size_t place = next;
      for (; place > 0 && key_before(moving, members[place - 1]); --place) {
        members[place] = members[place - 1];
      }
      members[place] = moving;
    }
  } else {
    std::stable_sort(members.begin(), members.end(), key_before);
  }
  // Of equal keys, now next to each other in reading order, the last one stays.
  size_t kept = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1]->key == members[i]->key) continue;
    members[kept++] = members[i];
  }
  members.resize(kept);
}

void JsonReader::SkipWhitespace() {
  while (pos_ != end_ && IsJsonWhitespace(*pos_)) ++pos_;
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
