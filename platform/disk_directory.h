// Where the entries of a local walk are on disk: each directory as a chain of names back to the
// walk's root, so that no path has to be spelt out whole (a tree may be deeper than the longest
// path the system takes in one call), and each name kept as the bytes the disk holds.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace platform {

// A directory that a walk reached: its root, named by a path, or a directory found in another
// one, named by its own bytes. Immutable; shared by the entries found in it and by the
// directories below it, which keep it alive.
class DiskDirectory {
 public:
  // The walk's root at `path` ("/"-separated, ending with "/"; empty: the working directory).
  static std::shared_ptr<const DiskDirectory> Root(std::string path, FileIdentity identity);
  // The directory named `name` found in `parent`.
  static std::shared_ptr<const DiskDirectory> Child(std::shared_ptr<const DiskDirectory> parent,
                                                    std::string name, FileIdentity identity);

  DiskDirectory(std::shared_ptr<const DiskDirectory> parent, std::string name,
                FileIdentity identity);
  // Releases the directories above that nothing else holds one after the other, not by nested
  // calls, so that a deep chain cannot exhaust the stack.
  ~DiskDirectory();
  DiskDirectory(const DiskDirectory&) = delete;
  DiskDirectory& operator=(const DiskDirectory&) = delete;

  const DiskDirectory* parent() const { return parent_.get(); }
  // The root's path, or this directory's own name.
  const std::string& name() const { return name_; }
  // Whether the directory `identity` is this one or one above it up to the root: entering it
  // again would walk in a circle.
  bool OnPath(const FileIdentity& identity) const;
  // The whole path, ending with "/" (empty for the working directory). It may be longer than
  // what the system takes in one call.
  std::string Path() const;
  std::size_t path_length() const { return path_length_; }

 private:
  // Mutable only so that the destructor can take the chain apart.
  mutable std::shared_ptr<const DiskDirectory> parent_;
  std::string name_;
  FileIdentity identity_;
  std::size_t path_length_;
};

// A file or directory that a walk found: the directory it is in and its own name's bytes.
struct LocalPath {
  std::shared_ptr<const DiskDirectory> directory;
  std::string name;
};

// Opens the directories of a walk and keeps the last one open, so that the files of one
// directory and its subdirectories are opened relative to it (no path is looked up again); a
// directory whose path is too long for one call is reached from the nearest directory above it
// that is open or whose path fits, one name at a time. Links are followed. One thread at a time.
class DirectoryHandles {
 public:
  // A handle of `directory`, owned here and valid until the next call; -1 with errno set when the
  // directory (or one above it) cannot be opened.
  int Open(const std::shared_ptr<const DiskDirectory>& directory);

 private:
  std::shared_ptr<const DiskDirectory> open_;
  FileDescriptor handle_;
};

// Opens the regular file `file` for reading, as OpenRegularFile does (no wait on a pipe or a
// device; anything but a regular file refused with EINVAL). Empty with errno set on failure.
FileDescriptor OpenLocalFile(DirectoryHandles& handles, const LocalPath& file);

}  // namespace platform
