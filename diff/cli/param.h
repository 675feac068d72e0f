// KumuloDiff's parameter block: the parsed command line, owned by wmain for the whole run and
// passed by reference to every routine that reads it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/filetime.h"

namespace param {

enum modetype : std::int32_t {
  none = 0,   // no mode word recognised
  list = 1,   // "list": list the remote tree
  local = 2,  // "local": list the local tree
  diff = 3,   // "diff": compare the two trees
};

// One side of the search description.
struct search_param {
  bool regex = false;      // the target is a regular expression
  bool recursion = false;  // search subdirectories too
  bool ignoredir = false;  // list and pair entries by their own name alone
  std::wstring target;     // plain name, wildcard pattern, path or regular expression
  std::wstring base;       // base path of the search; empty: derived from the target
};

struct remote_param : search_param {};
struct local_param : search_param {};

struct paramdata {
  modetype mode = none;
  bool verbose = false;
  bool datefilter = false;
  FILETIME datestart = 0;  // UTC; 0 means no lower bound
  FILETIME dateend = 0;    // UTC; 0 means no upper bound
  bool sizefilter = false;
  std::int64_t sizemin = 0;  // 0 means no lower bound
  std::int64_t sizemax = 0;  // 0 means no upper bound
  bool ignoretime = false;
  bool ignoresize = false;
  std::uint32_t hash = 0;  // HashFilter::Hash bits; 0 means no hashing
  bool quiet = false;      // no chatter on standard error, only errors and warnings
  bool json = false;       // JSON Lines on standard output instead of the text lines
  bool sum = false;        // digest lines as the sum tools write them (local and list)
  remote_param remote;
  local_param local;
};

}  // namespace param
