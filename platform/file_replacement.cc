/*
 * Writes new content through a stream into a temporary file and renames it over the target on
 * Commit, or writes straight to a target that is not a regular file. The constructor chooses
 * between the two, and an empty temporary_ marks the direct way from then on.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_io.h"

namespace platform {

namespace {

// rename would replace the link itself, so the link is resolved first; if that fails, the path is
// used as given.
std::filesystem::path FollowLastLink(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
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
    fd = CreateFileBeside(target_, 0666, temporary_).release();
    // The umask may have removed bits at creation, so the old file's mode is set explicitly.
    if (fd >= 0 && exists) fchmod(fd, existing.st_mode & 07777);
  }
  if (fd < 0) return;
  buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out | std::ios::binary);
  // Setting a buffer also clears the error state that the stream has while it has none.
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
  // Keeps the destructor from unlinking a name this object no longer owns.
  temporary_.clear();
  return replaced;
}

bool FileReplacement::Close() {
  if (!buffer_) return false;
  stream_.flush();
  const bool written = stream_.good() && buffer_->close() != nullptr;
  // Detached first, so that the stream never points to a destroyed buffer.
  stream_.rdbuf(nullptr);
  buffer_.reset();
  return written;
}

}  // namespace platform
