#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace platform {

namespace {

const char* DiskPathOrCurrent(const std::string& path) { return path.empty() ? "." : path.c_str(); }

// What the directory itself says of an entry spares a status call for entries that cannot be
// directories; links and entries of unknown type must be looked at.
bool MayBeDirectory(const dirent& entry) {
  return entry.d_type == DT_DIR || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

bool ListDirectory(const std::string& path, const std::function<bool(std::string_view)>& accept,
                   EntryKinds kinds, std::vector<DirectoryEntry>& entries) {
  const int descriptor = open(DiskPathOrCurrent(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(descriptor));
  if (!directory) {
    close(descriptor);
    return false;
  }
  while (const dirent* found = readdir(directory.get())) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    if (kinds == EntryKinds::directories_only && !MayBeDirectory(*found)) continue;
    if (!accept(name)) continue;
    struct stat status;
    if (fstatat(descriptor, found->d_name, &status, 0) != 0) continue;
    const bool isdir = S_ISDIR(status.st_mode);
    if (!isdir && (kinds == EntryKinds::directories_only || !S_ISREG(status.st_mode))) continue;
    entries.push_back({std::string(name),
                       isdir,
                       isdir ? 0 : status.st_size,
                       FileTimeFromUnix(status.st_mtim),
                       {status.st_dev, status.st_ino}});
  }
  return true;
}

std::optional<FileIdentity> DirectoryIdentity(const std::string& path) {
  struct stat status;
  if (stat(DiskPathOrCurrent(path), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace platform
