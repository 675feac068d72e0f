// One thing that a search found, on either side: a local file or directory, or a remote file or
// folder, as the listing, the pairing and the comparison see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/filetime.h"

// A value type; the wide texts use the backslash as separator and are for matching, listing and
// pairing only (what a side opens or downloads is found through `index`, never through a text).
struct Entry {
  std::wstring listname;  // the name it is listed and paired under: its path below the base (a
                          // directory's ending with a backslash), or with /d the bare name of a
                          // file and nothing for a directory
  std::wstring name;      // its own name
  bool isdir = false;     // a local directory or a remote folder
  std::int64_t size = 0;  // bytes
  FILETIME mtime = 0;     // UTC
  std::wstring detail;    // verbose size and time lines; empty unless verbose
  std::wstring hashtext;  // digest lines; empty unless the entry was hashed
  std::size_t index = 0;  // its record in the list of the side that found it
};
