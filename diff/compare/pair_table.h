// The pairing table of the diff mode: the entries of both sides under the name each side lists
// them by.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diff/select/entry.h"

// The two sides of one name, in the table's lists; null for a side without an entry of that name.
// A side's flag says that more than one of its entries has the name.
struct entrypair {
  Entry* local = nullptr;
  Entry* remote = nullptr;
  bool local_twice = false;
  bool remote_twice = false;
};

// Holds both searches' entries and pairs them by listname. Names are compared exactly, code
// point by code point, letter case included. When several entries of a side share a name, the
// last one wins and the pair says so. Those with an empty listname (directories when the
// structure is ignored) all land under the empty name, which pairs nothing. The pairs point into
// the table's own lists, so the table is moved, never copied.
class PairTable {
 public:
  using Pairs = std::unordered_map<std::wstring_view, entrypair>;

  PairTable() = default;
  PairTable(std::vector<Entry> local, std::vector<Entry> remote);
  PairTable(PairTable&&) = default;
  PairTable& operator=(PairTable&&) = default;

  // Every name once, in no particular order.
  Pairs::iterator begin() { return pairs_.begin(); }
  Pairs::iterator end() { return pairs_.end(); }
  std::size_t size() const { return pairs_.size(); }

 private:
  void Add(std::vector<Entry>& entries, Entry* entrypair::*side, bool entrypair::*twice);

  std::vector<Entry> local_;
  std::vector<Entry> remote_;
  Pairs pairs_;  // views of the listnames in the lists above, whose elements never move
};
