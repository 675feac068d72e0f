// The pairing table of the diff mode: local entries and remote items under the name that each
// side lists them by.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "diff/fileentry.h"
#include "diff/kumulo_file_item.h"

// The two sides of one name. A side without an entry of that name keeps a default record, whose
// listname is empty.
struct entrypair {
  fileentry local;
  KumuloFileItem remote;

  bool has_local() const { return !local.listname.empty(); }
  bool has_remote() const { return !remote.listname.empty(); }
};

// Names are compared exactly, code point by code point, letter case included.
using PairTable = std::unordered_map<std::wstring, entrypair>;

// Pairs the local entries and the remote items by listname; both lists are consumed. When several
// entries (or several items) share a name, the last one wins. Those with an empty listname
// (directories and folders when the structure is ignored) all land under the empty name, whose
// pair has no side.
PairTable PairByName(std::vector<fileentry> entries, std::vector<KumuloFileItem> items);
