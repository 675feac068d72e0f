#include "diff/remote/listing_reply.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "diff/remote/listing_scan.h"
#include "platform/pages.h"

namespace {

// The latest time in milliseconds whose file time still fits in 64 bits.
constexpr auto kLatestMilliseconds =
    static_cast<std::int64_t>((INT64_MAX - platform::kUnixEpoch) / platform::kTicksPerMillisecond);

// A number written as a whole number that 64 bits hold: the integer read from its start is all
// of it ("5", "5.0"), not the start of "5.5", "1e3" or of a number beyond 64 bits.
bool IsNonNegativeInteger(const ListingEntry& entry, EntryMember member, std::int64_t most) {
  if (entry.Type(member) != 2) return false;
  const std::int64_t integer = entry.Integer(member);
  return integer >= 0 && integer <= most && static_cast<double>(integer) == entry.Number(member);
}

// A member that is there must read as what it says; a file's size and every item's
// modification time must be there, since an absent one would read as 0 and could match.
std::optional<std::string> MemberProblem(const ListingEntry& entry, EntryMember member,
                                         std::int64_t most, bool required) {
  if (entry.Type(member) == 0 && !required) return std::nullopt;  // absent, or null
  if (IsNonNegativeInteger(entry, member, most)) return std::nullopt;
  return "has a \"" + std::string(kEntryKeys[static_cast<int>(member)]) +
         "\" that is not a non-negative integer";
}

// `item` is what `entry` made.
std::optional<std::string> Problem(const ListingEntry& entry, const KumuloFileItem& item) {
  if (entry.Type(EntryMember::name) != 1 || item.name.empty()) return "has no usable name";
  const bool file = !item.id.empty();
  if (auto problem = MemberProblem(entry, EntryMember::size, INT64_MAX, file)) return problem;
  for (const EntryMember time : {EntryMember::mtime, EntryMember::ctime, EntryMember::birth_time}) {
    const bool required = time == EntryMember::mtime;
    if (auto problem = MemberProblem(entry, time, kLatestMilliseconds, required)) return problem;
  }
  return std::nullopt;
}

// What makes entry `index` unusable, naming it; nothing when `item`, made from it, is usable.
std::optional<std::string> Unusable(const ListingEntry& entry, const KumuloFileItem& item,
                                    std::size_t index) {
  const std::optional<std::string> problem = Problem(entry, item);
  if (!problem) return std::nullopt;
  std::string what = "entry " + std::to_string(index + 1);
  const std::wstring name = entry.Text(EntryMember::name);
  if (!name.empty()) what += " (\"" + WideChartoUTF8(name) + "\")";
  return what + " " + *problem;
}

// The items of a listing's entries, made as a reader hands the entries on, in reply order. They
// grow in blocks and are laid out in one array at the end: a listing of unknown length never
// holds a grown array and its copy at once. The first entry that cannot be read ends the making,
// and Take() names it, so that a reader may still find its text unreadable as a whole first.
class ListingItems {
 public:
  void Add(const ListingEntry& entry) {
    if (unusable_) return;
    if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back().reserve(kBlock);
    // Made where it stays until the blocks are laid out: an item is moved once.
    std::vector<KumuloFileItem>& block = blocks_.back();
    const KumuloFileItem& item = block.emplace_back(entry);
    unusable_ = Unusable(entry, item, count_++);
    if (unusable_) block.pop_back();
  }

  // Throws UnusableEntry when an entry could not be read.
  std::vector<KumuloFileItem> Take() {
    if (unusable_) throw UnusableEntry(*unusable_);
    std::vector<KumuloFileItem> items;
    platform::ReserveInHugePages(items, count_);  // all of it is filled
    for (std::vector<KumuloFileItem>& block : blocks_) {
      std::move(block.begin(), block.end(), std::back_inserter(items));
      std::vector<KumuloFileItem>().swap(block);
    }
    return items;
  }

 private:
  static constexpr std::size_t kBlock = 4096;

  std::vector<std::vector<KumuloFileItem>> blocks_;
  std::size_t count_ = 0;
  std::optional<std::string> unusable_;
};

}  // namespace

json_array* ListingEntries(jsonitem& reply) {
  const auto* object = dynamic_cast<json_object*>(&reply);
  if (!object || !dynamic_cast<json_object*>((*object)["result"].get())) return nullptr;
  auto* entries = dynamic_cast<json_array*>((*(*object)["result"])["items"].get());
  if (!entries) return nullptr;
  const int count = static_cast<int>(std::min<std::uint64_t>(entries->size(), INT32_MAX));
  for (int i = 0; i < count; ++i) {
    if (!dynamic_cast<json_object*>((*entries)[i].get())) return nullptr;
  }
  return entries;
}

SharedItems ItemsOfListing(json_array& entries, RemotePaths& paths) {
  const std::size_t count = std::min<std::uint64_t>(entries.size(), INT32_MAX);
  ListingItems items;
  for (std::size_t i = 0; i < count; ++i) {
    auto& object = static_cast<json_object&>(*entries[static_cast<int>(i)]);
    items.Add(JsonListingEntry(object));
    object = json_object();
  }
  return paths.Register(items.Take());
}

ListingReply ReadListingReply(std::vector<char> body, RemotePaths& paths) {
  ListingItems items;
  if (ScanListingEntries({body.data(), body.size()},
                         [&](const ScannedEntry& entry) { items.Add(entry); })) {
    // The items hold their own texts: the reply goes before they are laid out and named, so that
    // a large listing never holds both at once.
    std::vector<char>().swap(body);
    return {ListingReply::Kind::listing, paths.Register(items.Take())};
  }
  const std::shared_ptr<jsonitem> reply = ReadJsonBody(body);
  std::vector<char>().swap(body);
  if (!reply) return {ListingReply::Kind::cut_short, {}};
  json_array* entries = ListingEntries(*reply);
  if (!entries) return {ListingReply::Kind::not_a_listing, {}};
  return {ListingReply::Kind::listing, ItemsOfListing(*entries, paths)};
}
