// A directory tree that a test builds under the system's temporary directory; removed afterwards.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/client.h"
#include "tests/support/scratch_directory.h"

class TempTree {
 public:
  // `relative` under the root, "/"-separated, as a user would type it.
  std::string DiskPath(const std::string& relative = "") const { return root_ + "/" + relative; }
  std::wstring Path(const std::string& relative = "") const {
    return UTF8toWideChar(DiskPath(relative));
  }
  // The same path in the system's own form, with backslashes.
  std::wstring SystemPath(const std::string& relative = "") const {
    std::wstring path = Path(relative);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
  }

  void Dir(const std::string& relative) const {
    std::filesystem::create_directories(DiskPath(relative));
  }
  void File(const std::string& relative, const std::string& content = "") const {
    std::filesystem::create_directories(std::filesystem::path(DiskPath(relative)).parent_path());
    std::ofstream(DiskPath(relative), std::ios::binary) << content;
  }
  void Link(const std::string& relative, const std::string& target) const {
    std::filesystem::create_symlink(target, DiskPath(relative));
  }
  void Fifo(const std::string& relative) const { mkfifo(DiskPath(relative).c_str(), 0600); }
  // Last write time in seconds and nanoseconds since 1970 (UTC).
  void SetMtime(const std::string& relative, std::time_t seconds, long nanoseconds = 0) const {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, DiskPath(relative).c_str(), times, 0);
  }

 private:
  kumulo_test::ScratchDirectory dir_{"kumulo-tree-"};
  std::string root_ = dir_.path().string();
};
