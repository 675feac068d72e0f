#include "diff/local/local_walk.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "api/client.h"
#include "diff/local/disk_path.h"
#include "diff/local/find_files.h"
#include "diff/report/console.h"
#include "platform/pages.h"

namespace {

// A directory that the walk has found and not yet read.
struct PendingDirectory {
  std::shared_ptr<const platform::DiskDirectory> disk;
  std::wstring relativepath;  // empty for the base, else ending with a backslash
  std::size_t order;          // its place among the directories of the walk
};

void ReportUnreadable(Console& console, const std::wstring& path, int error) {
  console.ReportIncomplete("cannot read directory " + WideChartoUTF8(path.empty() ? L"." : path) +
                           ": " + std::generic_category().message(error) + "\n");
}

fileentry MakeEntry(const PendingDirectory& directory, FoundFile&& found,
                    const std::shared_ptr<const std::wstring>& basedirectory) {
  fileentry entry;
  entry.name = std::move(found.name);
  if (found.isdir) entry.name += L'\\';
  entry.isdir = found.isdir;
  entry.size = found.size;
  entry.mtime = found.mtime;
  entry.relativepath = directory.relativepath + entry.name;
  entry.basedirectory = basedirectory;
  entry.diskpath = {directory.disk, std::move(found.diskname)};
  return entry;
}

// The walk proper: an explicit stack of directories still to read, each read once. A directory's
// place in the walk is fixed when it is found.
class Walk {
 public:
  Walk(std::wstring basedirectory, std::wstring prefix, std::wstring pattern, bool recursion,
       Console& console)
      : basedirectory_(std::make_shared<const std::wstring>(std::move(basedirectory))),
        prefix_(std::move(prefix)),
        pattern_(std::move(pattern)),
        recursion_(recursion),
        console_(console) {}

  std::vector<fileentry> Walked() {
    const std::string root = DiskPath(*basedirectory_);
    const auto identity = platform::DirectoryIdentity(root);
    if (!identity) {
      ReportUnreadable(console_, *basedirectory_, errno);
      return {};
    }
    Found(platform::DiskDirectory::Root(root, *identity), L"");
    while (!pending_.empty()) {
      PendingDirectory directory = std::move(pending_.back());
      pending_.pop_back();
      Read(std::move(directory));
    }
    return InWalkOrder();
  }

 private:
  void Found(std::shared_ptr<const platform::DiskDirectory> disk, std::wstring relativepath) {
    pending_.push_back({std::move(disk), std::move(relativepath), directories_++});
  }

  // The directories were read in another order than the walk's: their entries are made in the
  // walk's order at the end, each once and in its final place.
  std::vector<fileentry> InWalkOrder() {
    std::sort(read_.begin(), read_.end(), [](const ReadDirectory& a, const ReadDirectory& b) {
      return a.directory.order < b.directory.order;
    });
    std::size_t total = 0;
    for (const ReadDirectory& read : read_) {
      for (const FoundFile& file : read.found) total += file.matches;
    }
    std::vector<fileentry> result;
    platform::ReserveInHugePages(result, total);
    for (ReadDirectory& read : read_) {
      for (FoundFile& file : read.found) {
        if (file.matches)
          result.push_back(MakeEntry(read.directory, std::move(file), basedirectory_));
      }
    }
    return result;
  }

  void Read(PendingDirectory directory) {
    // Only the base's names begin with the prefix; below it every name is looked at.
    const std::wstring& prefix = directory.order == 0 ? prefix_ : std::wstring();
    const DirectorySearch search{prefix + pattern_, recursion_ ? prefix + L"*" : L""};
    std::vector<FoundFile> found;
    const int handle = handles_.Open(directory.disk);
    const int error = handle < 0 ? errno : FindFiles(handle, search, found);
    if (error != 0) ReportUnreadable(console_, *basedirectory_ + directory.relativepath, error);
    const std::size_t first_subdirectory = pending_.size();
    for (const FoundFile& file : found) {
      if (recursion_ && file.isdir && !directory.disk->OnPath(file.identity)) {
        Found(platform::DiskDirectory::Child(directory.disk, file.diskname, file.identity),
              directory.relativepath + file.name + L"\\");
      }
    }
    read_.push_back({std::move(directory), std::move(found)});
    // The stack gives the last pushed first: the subdirectories go on it in reverse.
    std::reverse(pending_.begin() + first_subdirectory, pending_.end());
  }

  const std::shared_ptr<const std::wstring> basedirectory_;
  const std::wstring prefix_;
  const std::wstring pattern_;
  const bool recursion_;
  Console& console_;
  struct ReadDirectory {
    PendingDirectory directory;
    std::vector<FoundFile> found;
  };

  std::vector<PendingDirectory> pending_;
  std::size_t directories_ = 0;
  std::vector<ReadDirectory> read_;  // in the order the directories were read
  platform::DirectoryHandles handles_;
};

}  // namespace

std::vector<fileentry> SearchSrcfiles(std::wstring basepath, std::wstring pattern, bool recursion,
                                      Console& console) {
  const std::size_t last = basepath.rfind(L'\\');
  const std::size_t split = last == std::wstring::npos ? 0 : last + 1;
  return Walk(basepath.substr(0, split), basepath.substr(split), std::move(pattern), recursion,
              console)
      .Walked();
}
