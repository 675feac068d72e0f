// One local file or directory found by the local walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/disk_directory.h"
#include "platform/filetime.h"

// A value type; the wide texts use the backslash as separator and are for matching, listing and
// pairing only: a name may hold a backslash or bytes that are not UTF-8, so what is opened is
// always `diskpath`, never a text turned back into a path.
struct fileentry {
  // The path shown for it: base directory + relative directory + name.
  std::wstring absolutepath() const {
    return basedirectory ? *basedirectory + relativepath : relativepath;
  }

  // The walk's base directory, which its entries share rather than each holding the whole path.
  std::shared_ptr<const std::wstring> basedirectory;
  std::wstring relativepath;  // relative directory + name: what the target is matched against
  std::wstring name;          // own name; a directory's ends with a backslash
  bool isdir = false;
  std::int64_t size = 0;         // bytes; 0 for directories
  FILETIME mtime = 0;            // last write time, UTC
  platform::LocalPath diskpath;  // where the entry is on disk: its directory and its name's bytes
};
