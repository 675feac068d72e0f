#include "diff/compare/pair_table.h"

#include <algorithm>

PairTable::PairTable(std::vector<Entry> local, std::vector<Entry> remote)
    : local_(std::move(local)), remote_(std::move(remote)) {
  // Trees being compared mostly hold the same names: room for the larger side is room for most.
  pairs_.reserve(std::max(local_.size(), remote_.size()));
  Add(local_, &entrypair::local, &entrypair::local_twice);
  Add(remote_, &entrypair::remote, &entrypair::remote_twice);
}

void PairTable::Add(std::vector<Entry>& entries, Entry* entrypair::*side, bool entrypair::*twice) {
  for (Entry& entry : entries) {
    entrypair& pair = pairs_[entry.listname];
    if (entry.listname.empty()) continue;
    pair.*twice = pair.*side != nullptr;
    pair.*side = &entry;
  }
}
