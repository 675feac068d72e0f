// Test helper of the remote side: what a listing reply's text gives, read by the listing reader
// (ReadListingReply) and by the library's JSON values (ItemsOfListing), in one comparable form.
#pragma once

#include <string>
#include <vector>

#include "api/client.h"
#include "diff/remote/listing_reply.h"
#include "diff/remote/remote_paths.h"

struct ListingOutcome {
  std::string kind;  // "listing", "not a listing", "cut short" or "unusable: " + what()
  std::vector<std::wstring> items;  // every member of each item, and what the path maps hold

  bool operator==(const ListingOutcome&) const = default;
};

// One item's members and its registered names as one text.
inline std::wstring ItemText(const KumuloFileItem& item, RemotePaths& paths) {
  return item.name + L"|" +
         UTF8toWideChar(item.path + "|" + item.id + "|" +
                        std::to_string(static_cast<int>(item.mount)) + "|" +
                        std::to_string(item.size) + "|" + std::to_string(item.mtime) + "|" +
                        std::to_string(item.ctime) + "|" + std::to_string(item.btime)) +
         L"|" + item.namepath() + L"|" + std::to_wstring(item.vagrant) + L"|" +
         paths.Display(item.path) + L"|" + UTF8toWideChar(paths.Encoded(item.namepath()));
}

inline ListingOutcome Outcome(const std::vector<KumuloFileItem>& items, RemotePaths& paths) {
  ListingOutcome outcome{"listing", {}};
  for (const KumuloFileItem& item : items) outcome.items.push_back(ItemText(item, paths));
  return outcome;
}

inline ListingOutcome ReaderOutcome(const std::string& text) {
  RemotePaths paths;
  try {
    const ListingReply reply = ReadListingReply({text.begin(), text.end()}, paths);
    switch (reply.kind) {
      case ListingReply::Kind::listing:
        return Outcome(*reply.items, paths);
      case ListingReply::Kind::not_a_listing:
        return {"not a listing", {}};
      case ListingReply::Kind::cut_short:
        return {"cut short", {}};
    }
  } catch (const UnusableEntry& entry) {
    return {std::string("unusable: ") + entry.what(), {}};
  }
  return {};
}

inline ListingOutcome JsonValuesOutcome(const std::string& text) {
  RemotePaths paths;
  const std::shared_ptr<jsonitem> reply = ReadJsonBody({text.begin(), text.end()});
  if (!reply) return {"cut short", {}};
  json_array* entries = ListingEntries(*reply);
  if (!entries) return {"not a listing", {}};
  try {
    return Outcome(*ItemsOfListing(*entries, paths), paths);
  } catch (const UnusableEntry& entry) {
    return {std::string("unusable: ") + entry.what(), {}};
  }
}
