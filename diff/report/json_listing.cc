/*
 * Writes entries as JSON objects and decides which path names an entry in the output.
 * JsonListingLines sorts whole objects by that path. JsonEntryMembers and OutputPath also stand
 * alone, so that other outputs describe an entry in the same way.
 */
#include "diff/report/json_listing.h"

#include <algorithm>

#include "api/client.h"
#include "diff/hash/hash_report.h"
#include "diff/report/json_text.h"

std::wstring OutputPath(const Side& side, const Entry& entry, const param::paramdata& param) {
  // Any label other than "local" takes the remote side's setting.
  const bool local = std::string_view(side.Label()) == "local";
  const bool ignoredir = local ? param.local.ignoredir : param.remote.ignoredir;
  return ignoredir ? entry.listname : side.SlashPath(entry);
}

std::string JsonEntryMembers(const Entry& entry, std::uint32_t hash) {
  std::string members = ",\"name\":" + JsonString(entry.isdir && entry.name.ends_with(L'\\')
                                                      ? entry.name.substr(0, entry.name.size() - 1)
                                                      : entry.name);
  members += entry.isdir ? ",\"type\":\"directory\"" : ",\"type\":\"file\"";
  members += ",\"size\":" + std::to_string(entry.size) + ",\"mtime\":" + JsonTime(entry.mtime);
  // Directories have no digests, so they get no null members either.
  if (entry.isdir) return members;
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (!(hash & kind.bit)) continue;
    // A digest that could not be had leaves no hash text at all.
    const std::string digest = DigestOf(entry.hashtext, kind);
    members += ",\"" + WideChartoUTF8(kind.lower) +
               "\":" + (digest.empty() ? std::string("null") : "\"" + digest + "\"");
  }
  return members;
}

std::vector<std::string> JsonListingLines(const Side& side, const std::vector<Entry>& entries,
                                          const param::paramdata& param) {
  std::vector<std::pair<std::wstring, std::string>> objects;
  objects.reserve(entries.size());
  for (const Entry& entry : entries) {
    std::wstring path = OutputPath(side, entry, param);
    std::string object =
        "{\"path\":" + JsonString(path) + JsonEntryMembers(entry, param.hash) + "}";
    objects.emplace_back(std::move(path), std::move(object));
  }
  // Equal paths, as directories have when the structure is ignored, are ordered by their JSON
  // text, which keeps the output independent of the search order.
  std::sort(objects.begin(), objects.end());
  std::vector<std::string> lines;
  lines.reserve(objects.size());
  for (auto& [path, object] : objects) lines.push_back(std::move(object));
  return lines;
}
