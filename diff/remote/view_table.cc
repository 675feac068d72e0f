/*
 * Finds keys by probing onward from a place scaled from the hash, and lays the entries out again
 * for growth.
 */
#include "diff/remote/view_table.h"

#include <functional>

std::uint64_t ViewTable::Hash(std::string_view key) {
  const std::uint64_t hash = std::hash<std::string_view>()(key);
  // Zero marks an empty place, so no key may hash to it.
  return hash == 0 ? 1 : hash;
}

const ViewTable::Place* ViewTable::Locate(std::string_view key, std::uint64_t hash) const {
  // The hash's high bits pick the first place, in a table of any size.
  std::size_t at =
      static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * places_.size()) >> 64);
  for (;; at = at + 1 == places_.size() ? 0 : at + 1) {
    const Place& place = places_[at];
    if (place.hash == 0 || (place.hash == hash && place.key == key)) return &place;
  }
}

void ViewTable::Rehash(std::size_t count) {
  // For 16 entries this gives 160 / 7 + 1 = 23 places, so Locate meets an empty one and stops.
  std::vector<Place> old(count * 10 / kMostFilledOfTen + 1);
  old.swap(places_);
  for (const Place& place : old) {
    if (place.hash != 0) *Locate(place.key, place.hash) = place;
  }
}
