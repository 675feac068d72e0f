#include "diff/remote/listing_reply.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>

namespace {

// The latest time in milliseconds whose file time still fits in 64 bits.
constexpr auto kLatestMilliseconds =
    static_cast<std::int64_t>((INT64_MAX - platform::kUnixEpoch) / platform::kTicksPerMillisecond);

// A number written as a whole number that 64 bits hold: the integer read from its start is all
// of it ("5", "5.0"), not the start of "5.5", "1e3" or of a number beyond 64 bits.
bool IsNonNegativeInteger(const jsonitem& member, std::int64_t most) {
  if (member.type != 2) return false;
  const std::int64_t integer = member.GetInteger();
  return integer >= 0 && integer <= most && static_cast<double>(integer) == member.GetDouble();
}

// A member that is there must read as what it says; a file's size and every item's
// modification time must be there, since an absent one would read as 0 and could match.
std::optional<std::string> MemberProblem(const json_object& entry, const char* key,
                                         std::int64_t most, bool required) {
  const std::shared_ptr<jsonitem> member = entry[key];
  if (member->type == 0 && !required) return std::nullopt;  // absent, or null
  if (IsNonNegativeInteger(*member, most)) return std::nullopt;
  return std::string("has a \"") + key + "\" that is not a non-negative integer";
}

std::optional<std::string> Problem(const json_object& entry) {
  const std::shared_ptr<jsonitem> name = entry["name"];
  if (name->type != 1 || name->GetString().empty()) return "has no usable name";
  const bool file = !entry["id"]->GetString().empty();
  if (auto problem = MemberProblem(entry, "size", INT64_MAX, file)) return problem;
  if (auto problem = MemberProblem(entry, "mtime", kLatestMilliseconds, true)) return problem;
  if (auto problem = MemberProblem(entry, "ctime", kLatestMilliseconds, false)) return problem;
  return MemberProblem(entry, "birth_time", kLatestMilliseconds, false);
}

void CheckEntry(const json_object& entry, std::size_t index) {
  const std::optional<std::string> problem = Problem(entry);
  if (!problem) return;
  std::string what = "entry " + std::to_string(index + 1);
  const std::wstring name = entry["name"]->GetString();
  if (!name.empty()) what += " (\"" + WideChartoUTF8(name) + "\")";
  throw UnusableEntry(what + " " + *problem);
}

// The number of levels of an encoded path: a folder's items have one more than the folder.
std::size_t Depth(const json_object& entry) {
  const std::wstring path = entry["path"]->GetString();
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), L'/'));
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

std::vector<KumuloFileItem> ItemsOfListing(json_array& entries, RemotePaths& paths) {
  const std::size_t count = std::min<std::uint64_t>(entries.size(), INT32_MAX);
  std::vector<json_object*> objects(count);
  std::vector<std::size_t> depths(count);
  for (std::size_t i = 0; i < count; ++i) {
    objects[i] = static_cast<json_object*>(entries[static_cast<int>(i)].get());
    CheckEntry(*objects[i], i);
    depths[i] = Depth(*objects[i]);
  }
  // Made level by level, each entry still lands at its own place in the result.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return depths[a] < depths[b]; });
  std::vector<KumuloFileItem> items(count);
  paths.ReserveForItems(count);
  for (const std::size_t i : order) {
    items[i] = KumuloFileItem(*objects[i]);
    paths.Register(items[i]);
    *objects[i] = json_object();
  }
  return items;
}
