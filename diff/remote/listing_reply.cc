#include "diff/remote/listing_reply.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "diff/remote/listing_scan.h"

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

KumuloFileItem ItemOf(const ListingEntry& entry, std::size_t index) {
  KumuloFileItem item(entry);
  const std::optional<std::string> problem = Problem(entry, item);
  if (!problem) return item;
  std::string what = "entry " + std::to_string(index + 1);
  const std::wstring name = entry.Text(EntryMember::name);
  if (!name.empty()) what += " (\"" + WideChartoUTF8(name) + "\")";
  throw UnusableEntry(what + " " + *problem);
}

// Makes the item of each of `count` entries (`entry(i)` is the i-th, valid until the next call;
// `done(i)` follows its item).
std::vector<KumuloFileItem> MakeItems(std::size_t count,
                                      const std::function<const ListingEntry&(std::size_t)>& entry,
                                      const std::function<void(std::size_t)>& done) {
  std::vector<KumuloFileItem> items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(ItemOf(entry(i), i));
    done(i);
  }
  return items;
}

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
  std::optional<JsonListingEntry> current;
  json_object* object = nullptr;
  std::vector<KumuloFileItem> items = MakeItems(
      count,
      [&](std::size_t i) -> const ListingEntry& {
        object = static_cast<json_object*>(entries[static_cast<int>(i)].get());
        return current.emplace(*object);
      },
      [&](std::size_t) { *object = json_object(); });
  return paths.Register(std::move(items));
}

ListingReply ReadListingReply(std::vector<char> body, RemotePaths& paths) {
  const std::string_view text(body.data(), body.size());
  if (const std::optional<std::vector<std::size_t>> starts = FindListingEntries(text)) {
    ScannedEntry entry;
    const auto read = [&](std::size_t i) -> const ListingEntry& {
      std::size_t at = (*starts)[i];
      entry.Read(text, at);
      return entry;
    };
    std::vector<KumuloFileItem> items = MakeItems(starts->size(), read, [](std::size_t) {});
    // The items hold their own texts: the reply goes before they are named, so that a large
    // listing never holds both at once.
    std::vector<char>().swap(body);
    return {ListingReply::Kind::listing, paths.Register(std::move(items))};
  }
  const std::shared_ptr<jsonitem> reply = ReadJsonBody(body);
  std::vector<char>().swap(body);
  if (!reply) return {ListingReply::Kind::cut_short, {}};
  json_array* entries = ListingEntries(*reply);
  if (!entries) return {ListingReply::Kind::not_a_listing, {}};
  return {ListingReply::Kind::listing, ItemsOfListing(*entries, paths)};
}
