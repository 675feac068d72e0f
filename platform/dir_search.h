// Enumeration of one directory on disk, with what a directory walk needs to know of each entry.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filetime.h"

namespace platform {

// Which file an entry is on disk (device and inode), so that a walk can recognise a directory it
// has already entered, whatever path (link) led to it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct DirectoryEntry {
  std::string name;  // the bytes the disk holds (UTF-8 on the usual systems, but not always)
  bool isdir = false;
  std::int64_t size = 0;  // bytes; 0 for a directory
  FILETIME mtime = 0;     // last write time, UTC, to 100 ns
  FileIdentity identity;
};

// What a listing wants of an entry, judged by its name before anything else is looked up.
enum class Wanted { nothing, if_directory, anything };

// Appends to `entries` the entries of the directory open as `directory` (the handle itself is
// neither moved nor closed) that `wanted` asks for, in the order the file system returns them.
// Links are followed: an entry describes what its link leads to. Entries that are neither
// regular files nor directories (pipes, sockets, devices, broken links, link loops) and "." and
// ".." are passed over, as is an entry that vanishes while it is read. Returns 0, or the error
// number when the directory cannot be read (entries read before the error stay). Any thread.
int ListDirectory(int directory, const std::function<Wanted(std::string_view)>& wanted,
                  std::vector<DirectoryEntry>& entries);

// The identity of the directory at `path` (links followed; empty: the working directory);
// nothing, with errno set, when there is no directory.
std::optional<FileIdentity> DirectoryIdentity(const std::string& path);

}  // namespace platform
