/*
 * Turns a listing reply into items, emptying the reply as it goes.
 */
#include "diff/listing_reply.h"

#include <algorithm>
#include <cstdint>

std::vector<KumuloFileItem> ItemsOfListing(jsonitem& reply) {
  const std::shared_ptr<jsonitem> entries = (*reply["result"])["items"];
  std::vector<KumuloFileItem> items;
  // Capped because the index below is an int.
  const int count = static_cast<int>(std::min<std::uint64_t>(entries->size(), INT32_MAX));
  items.reserve(count);
  KumuloFileItem::ReserveForItems(count);
  for (int i = 0; i < count; ++i) {
    const std::shared_ptr<jsonitem> entry = (*entries)[i];
    // A null or non-object entry gives null here, so fewer than count items may result.
    if (auto* object = dynamic_cast<json_object*>(entry.get())) {
      items.emplace_back(*object);
      *object = json_object();
    }
  }
  return items;
}
