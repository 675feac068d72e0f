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
  std::string name;  // as stored on disk (UTF-8 on the usual systems)
  bool isdir = false;
  std::int64_t size = 0;  // bytes; 0 for a directory
  FILETIME mtime = 0;     // last write time, UTC, to 100 ns
  FileIdentity identity;
};

enum class EntryKinds { all, directories_only };

// Appends to `entries` the entries of the directory `path` ("/"-separated; empty means the
// current directory) whose names `accept` lets through, in the order the file system returns
// them. Links are followed: an entry describes what its link leads to. Entries that are neither
// regular files nor directories (pipes, sockets, devices, broken links) and "." and ".." are
// passed over, as is an entry that vanishes while it is read; with directories_only, so is every
// file. Returns false when the directory cannot be opened. Any thread.
bool ListDirectory(const std::string& path, const std::function<bool(std::string_view)>& accept,
                   EntryKinds kinds, std::vector<DirectoryEntry>& entries);

// The identity of the directory at `path` (links followed); nothing when there is no directory.
std::optional<FileIdentity> DirectoryIdentity(const std::string& path);

}  // namespace platform
