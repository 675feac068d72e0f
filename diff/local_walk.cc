#include "diff/local_walk.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "api/client.h"
#include "diff/console.h"
#include "diff/disk_path.h"
#include "diff/find_files.h"

namespace {

// A directory that the walk has found and not yet read.
struct PendingDirectory {
  std::shared_ptr<const platform::DiskDirectory> disk;
  std::wstring relativepath;  // empty for the base, else ending with a backslash
  std::size_t order;          // its place among the directories of the walk
};

void ReportUnreadable(const std::wstring& path, int error) {
  ReportIncomplete("cannot read directory " + WideChartoUTF8(path.empty() ? L"." : path) + ": " +
                   std::generic_category().message(error) + "\n");
}

fileentry MakeEntry(const PendingDirectory& directory, FoundFile&& found,
                    const std::wstring& basedirectory) {
  fileentry entry;
  entry.name = std::move(found.name);
  if (found.isdir) entry.name += L'\\';
  entry.isdir = found.isdir;
  entry.size = found.size;
  entry.mtime = found.mtime;
  entry.relativepath = directory.relativepath + entry.name;
  entry.absolutepath = basedirectory + entry.relativepath;
  entry.diskpath = {directory.disk, std::move(found.diskname)};
  return entry;
}

// The walk proper: an explicit stack of directories still to read, each read once. A directory's
// place in the walk is fixed when it is found; its entries are put in that order at the end.
class Walk {
 public:
  Walk(std::wstring basedirectory, std::wstring prefix, std::wstring pattern, bool recursion)
      : basedirectory_(std::move(basedirectory)),
        prefix_(std::move(prefix)),
        pattern_(std::move(pattern)),
        recursion_(recursion) {}

  std::vector<fileentry> Walked() {
    const std::string root = DiskPath(basedirectory_);
    const auto identity = platform::DirectoryIdentity(root);
    if (!identity) {
      ReportUnreadable(basedirectory_, errno);
      return {};
    }
    Found(platform::DiskDirectory::Root(root, *identity), L"");
    while (!pending_.empty()) {
      const PendingDirectory directory = std::move(pending_.back());
      pending_.pop_back();
      Read(directory);
    }
    return InWalkOrder();
  }

 private:
  void Found(std::shared_ptr<const platform::DiskDirectory> disk, std::wstring relativepath) {
    pending_.push_back({std::move(disk), std::move(relativepath), directories_++});
  }

  // The entries were kept in the order the directories were read; the walk's order is that of
  // the places. In a tree one level deep the two are the same and nothing moves.
  std::vector<fileentry> InWalkOrder() {
    std::sort(runs_.begin(), runs_.end());
    if (std::is_sorted(runs_.begin(), runs_.end(), ByReadStart)) return std::move(read_);
    std::vector<fileentry> result;
    result.reserve(read_.size());
    for (const Slice& run : runs_) {
      std::move(read_.begin() + run.start, read_.begin() + run.start + run.count,
                std::back_inserter(result));
    }
    return result;
  }

  void Read(const PendingDirectory& directory) {
    // Only the base's names begin with the prefix; below it every name is looked at.
    const std::wstring& prefix = directory.order == 0 ? prefix_ : std::wstring();
    const DirectorySearch search{prefix + pattern_, recursion_ ? prefix + L"*" : L""};
    std::vector<FoundFile> found;
    const int handle = handles_.Open(directory.disk);
    const int error = handle < 0 ? errno : FindFiles(handle, search, found);
    if (error != 0) ReportUnreadable(basedirectory_ + directory.relativepath, error);
    const std::size_t first_subdirectory = pending_.size();
    runs_.push_back({directory.order, read_.size(), 0});
    for (FoundFile& file : found) {
      if (recursion_ && file.isdir && !directory.disk->OnPath(file.identity)) {
        Found(platform::DiskDirectory::Child(directory.disk, file.diskname, file.identity),
              directory.relativepath + file.name + L"\\");
      }
      if (file.matches) {
        read_.push_back(MakeEntry(directory, std::move(file), basedirectory_));
        ++runs_.back().count;
      }
    }
    // The stack gives the last pushed first: the subdirectories go on it in reverse.
    std::reverse(pending_.begin() + first_subdirectory, pending_.end());
  }

  const std::wstring basedirectory_;
  const std::wstring prefix_;
  const std::wstring pattern_;
  const bool recursion_;
  // The entries of one directory: where they are in read_.
  struct Slice {
    std::size_t order;
    std::size_t start;
    std::size_t count;
    bool operator<(const Slice& other) const { return order < other.order; }
  };
  static bool ByReadStart(const Slice& a, const Slice& b) { return a.start < b.start; }

  std::vector<PendingDirectory> pending_;
  std::size_t directories_ = 0;
  std::vector<fileentry> read_;  // every entry, in the order the directories were read
  std::vector<Slice> runs_;
  platform::DirectoryHandles handles_;
};

}  // namespace

std::vector<fileentry> SearchSrcfiles(std::wstring basepath, std::wstring pattern,
                                      param::paramdata& param) {
  const std::size_t last = basepath.rfind(L'\\');
  const std::size_t split = last == std::wstring::npos ? 0 : last + 1;
  return Walk(basepath.substr(0, split), basepath.substr(split), std::move(pattern),
              param.local.recursion)
      .Walked();
}
