/*
 * Keeps the directories of a walk as a chain of names and opens them even where the whole path is
 * too long for one system call. DirectoryHandles::Open climbs the chain to a directory it can
 * start from, then descends one name at a time, and caches the last handle for the files that
 * OpenLocalFile opens.
 */
#include "platform/disk_directory.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace platform {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Whether the system takes the path of `directory` in one call (PATH_MAX counts the final NUL).
bool FitsOneCall(const DiskDirectory& directory) {
  return directory.path_length() < PATH_MAX || !directory.parent();
}

}  // namespace

// The length counts a "/" after each child's name: below the root "r/" (2), the child "ab" has
// length 5.
DiskDirectory::DiskDirectory(std::shared_ptr<const DiskDirectory> parent, std::string name,
                             FileIdentity identity)
    : parent_(std::move(parent)),
      name_(std::move(name)),
      identity_(identity),
      path_length_(parent_ ? parent_->path_length_ + name_.size() + 1 : name_.size()) {}

DiskDirectory::~DiskDirectory() {
  // Each step empties the parent link of the directory it lets go, so that directory's own
  // destructor finds nothing to release. The loop stops at the first directory that something else
  // still holds.
  std::shared_ptr<const DiskDirectory> above = std::move(parent_);
  while (above && above.use_count() == 1) above = std::move(above->parent_);
}

std::shared_ptr<const DiskDirectory> DiskDirectory::Root(std::string path, FileIdentity identity) {
  return std::make_shared<const DiskDirectory>(nullptr, std::move(path), identity);
}

std::shared_ptr<const DiskDirectory> DiskDirectory::Child(
    std::shared_ptr<const DiskDirectory> parent, std::string name, FileIdentity identity) {
  return std::make_shared<const DiskDirectory>(std::move(parent), std::move(name), identity);
}

bool DiskDirectory::OnPath(const FileIdentity& identity) const {
  for (const DiskDirectory* directory = this; directory; directory = directory->parent()) {
    if (directory->identity_ == identity) return true;
  }
  return false;
}

std::string DiskDirectory::Path() const {
  // Filled from the end over a string of "/", so the separators are already in place. For "ab"
  // below "r/", the name goes to offset 2 of 5 and the root fills the first 2 bytes: "r/ab/".
  std::string path(path_length_, '/');
  std::size_t end = path_length_;
  const DiskDirectory* directory = this;
  for (; directory->parent(); directory = directory->parent()) {
    end -= directory->name_.size() + 1;
    path.replace(end, directory->name_.size(), directory->name_);
  }
  path.replace(0, end, directory->name_);
  return path;
}

int DirectoryHandles::Open(const std::shared_ptr<const DiskDirectory>& directory) {
  if (open_ == directory) return handle_.get();
  // Up from `directory` to the first one that is open already or can be opened by its path.
  std::vector<const DiskDirectory*> below;
  const DiskDirectory* start = directory.get();
  for (; start != open_.get() && !FitsOneCall(*start); start = start->parent()) {
    below.push_back(start);
  }
  FileDescriptor current;
  if (start != open_.get()) {
    const std::string path = start->Path();
    current = FileDescriptor(open(path.empty() ? "." : path.c_str(), kDirectoryFlags));
    if (!current) return -1;
  }
  // Borrowed from handle_ when the climb ended at the open directory, so handle_ must not be
  // replaced before the descent is over.
  int at = current ? current.get() : handle_.get();
  for (auto name = below.rbegin(); name != below.rend(); ++name) {
    // Opened before `current` is overwritten, since `at` may be the descriptor that `current`
    // owns.
    FileDescriptor next(openat(at, (*name)->name().c_str(), kDirectoryFlags));
    if (!next) return -1;
    current = std::move(next);
    at = current.get();
  }
  // Reached only on success: a failed call keeps the former directory and its handle for the next
  // one. Holding the directory in open_ also keeps its address from being reused, which the
  // pointer comparisons rely on.
  handle_ = std::move(current);
  open_ = directory;
  return handle_.get();
}

FileDescriptor OpenLocalFile(DirectoryHandles& handles, const LocalPath& file) {
  const int directory = handles.Open(file.directory);
  if (directory < 0) return FileDescriptor();
  return OpenRegularFile(file.name.c_str(), LastLink::follow, directory);
}

}  // namespace platform
