#include "diff/compare/pair_table.h"

#include <algorithm>

PairTable::PairTable(std::vector<fileentry> entries, std::vector<KumuloFileItem> items)
    : entries_(std::move(entries)), items_(std::move(items)) {
  // Trees being compared mostly hold the same names: room for the larger side is room for most.
  pairs_.reserve(std::max(entries_.size(), items_.size()));
  for (fileentry& entry : entries_) {
    entrypair& pair = pairs_[entry.listname];
    if (entry.listname.empty()) continue;
    pair.local_twice = pair.local != nullptr;
    pair.local = &entry;
  }
  for (KumuloFileItem& item : items_) {
    entrypair& pair = pairs_[item.listname];
    if (item.listname.empty()) continue;
    pair.remote_twice = pair.remote != nullptr;
    pair.remote = &item;
  }
}
