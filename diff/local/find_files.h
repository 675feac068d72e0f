// The directory search of the local walk: one directory, its names matched against a wildcard
// pattern with letter case ignored, as the file systems that ignore case match them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/filetime.h"

struct FoundFile {
  std::string diskname;  // the entry's own name as the disk holds it
  std::wstring name;     // the same as wide text (platform::LocalNameToWide)
  bool isdir = false;
  bool matches = false;   // the name matches the search's pattern
  std::int64_t size = 0;  // 0 for a directory
  FILETIME mtime = 0;     // UTC
  platform::FileIdentity identity;
};

// What to find in one directory: the entries whose names match `pattern` ("*" any run of
// characters, "?" any one, letter case ignored), and, unless `subdirectories` is empty, also the
// directories whose names match that pattern (to descend into).
struct DirectorySearch {
  std::wstring pattern;
  std::wstring subdirectories;
};

// Searches the directory open as `directory`: appends what `search` asks for to `found`, in the
// file system's order, links followed, entries that are neither files nor directories left
// out. Returns 0, or the error number when the directory cannot be read.
int FindFiles(int directory, const DirectorySearch& search, std::vector<FoundFile>& found);
