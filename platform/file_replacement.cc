#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace platform {

namespace {

constexpr int kNameAttempts = 100;

std::filesystem::path FollowLastLink(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
}

// Creates a file under a fresh name beside `target`, exclusively (so never through a link that
// someone planted under that name), with the mode a new file gets under the process's umask.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = target.string() + ".";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) temporary = name;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

FileReplacement::FileReplacement(const std::filesystem::path& path)
    : target_(FollowLastLink(path)) {
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  int fd = -1;
  if (exists && !S_ISREG(existing.st_mode)) {
    fd = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    fd = CreateBeside(target_, temporary_);
    if (fd >= 0 && exists) fchmod(fd, existing.st_mode & 07777);
  }
  if (fd < 0) return;
  buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out | std::ios::binary);
  stream_.rdbuf(buffer_.get());
}

FileReplacement::~FileReplacement() {
  Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool FileReplacement::Commit() {
  const bool written = Close();
  if (temporary_.empty()) return written;
  const bool replaced = written && rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!replaced) unlink(temporary_.c_str());
  temporary_.clear();
  return replaced;
}

bool FileReplacement::Close() {
  if (!buffer_) return false;
  stream_.flush();
  const bool written = stream_.good() && buffer_->close() != nullptr;
  stream_.rdbuf(nullptr);
  buffer_.reset();
  return written;
}

}  // namespace platform
