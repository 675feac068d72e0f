// One local file or directory found by the local search.
#pragma once

#include <cstdint>
#include <string>

#include "platform/filetime.h"

// A value type; paths use the backslash as separator.
struct fileentry {
  std::wstring absolutepath;  // base path + relative directory + name: the path to open
  std::wstring relativepath;  // relative directory + name: what the target is matched against
  std::wstring listname;      // the name listed and paired: relativepath, or with /d the bare
                              // name of a file and nothing for a directory
  std::wstring detail;        // verbose size and time lines; empty unless verbose
  std::wstring hashtext;      // digest lines; empty unless the entry was hashed
  std::wstring name;          // own name; a directory's ends with a backslash
  bool isdir = false;
  std::int64_t size = 0;  // bytes; 0 for directories
  FILETIME mtime = 0;     // last write time, UTC
};
