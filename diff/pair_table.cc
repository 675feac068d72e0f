#include "diff/pair_table.h"

#include <algorithm>

PairTable PairByName(std::vector<fileentry> entries, std::vector<KumuloFileItem> items) {
  PairTable table;
  // Trees being compared mostly hold the same names: room for the larger side is room for most.
  table.reserve(std::max(entries.size(), items.size()));
  for (fileentry& entry : entries) {
    std::wstring name = entry.listname;
    table[std::move(name)].local = std::move(entry);
  }
  for (KumuloFileItem& item : items) {
    std::wstring name = item.listname;
    table[std::move(name)].remote = std::move(item);
  }
  return table;
}
