#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform {

namespace {

// What the directory itself says of an entry spares a status call for entries that cannot be
// directories; links and entries of unknown type must be looked at.
bool MayBeDirectory(const dirent& entry) {
  return entry.d_type == DT_DIR || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// A listing of its own: reading through the caller's handle would move that handle's position.
std::unique_ptr<DIR, DirectoryCloser> OpenListing(int directory) {
  const int descriptor = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  DIR* listing = fdopendir(descriptor);
  if (!listing) close(descriptor);
  return std::unique_ptr<DIR, DirectoryCloser>(listing);
}

}  // namespace

int ListDirectory(int directory, const std::function<Wanted(std::string_view)>& wanted,
                  std::vector<DirectoryEntry>& entries) {
  const auto listing = OpenListing(directory);
  if (!listing) return errno;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(listing.get());
    if (!found) return errno;
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    const Wanted want = wanted(name);
    if (want == Wanted::nothing || (want == Wanted::if_directory && !MayBeDirectory(*found))) {
      continue;
    }
    struct stat status;
    if (fstatat(dirfd(listing.get()), found->d_name, &status, 0) != 0) continue;
    const bool isdir = S_ISDIR(status.st_mode);
    if (!isdir && (want == Wanted::if_directory || !S_ISREG(status.st_mode))) continue;
    entries.push_back({std::string(name),
                       isdir,
                       isdir ? 0 : status.st_size,
                       FileTimeFromUnix(status.st_mtim),
                       {status.st_dev, status.st_ino}});
  }
}

std::optional<FileIdentity> DirectoryIdentity(const std::string& path) {
  struct stat status;
  if (stat(path.empty() ? "." : path.c_str(), &status) != 0) return std::nullopt;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace platform
