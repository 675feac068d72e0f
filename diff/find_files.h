// The directory search of the local walk: one directory searched with a wildcard pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/filetime.h"

struct FoundFile {
  std::wstring name;  // the entry's own name, no trailing backslash
  bool isdir = false;
  std::int64_t size = 0;  // 0 for a directory
  FILETIME mtime = 0;     // UTC
  platform::FileIdentity identity;
};

// Searches "dir\pattern": the text up to the last backslash names the directory (empty: the
// current one), the rest is a pattern in which "*" stands for any run of characters and "?" for
// any one, matched against each name with letter case ignored; the directory is taken as
// written. Entries come in the file system's order; links are followed; entries that are
// neither files nor directories are left out, and so are files with directories_only. A directory
// that cannot be read gives nothing.
std::vector<FoundFile> FindFiles(const std::wstring& search,
                                 platform::EntryKinds kinds = platform::EntryKinds::all);

// The identity of the directory `directory` (backslash form; empty: the current one).
std::optional<platform::FileIdentity> FindDirectoryIdentity(const std::wstring& directory);
