/*
 * Wraps POSIX file calls so that descriptors have one owner, interrupted or partial reads and
 * writes are carried on, and a file is replaced by renaming a finished one over it.
 * ReplaceFileOwnerOnly builds on CreateFileBeside for the temporary file and on WriteAll for its
 * content. ReadSmallFile takes its descriptor from OpenRegularFile, which checks the file's type.
 */
#include "platform/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace platform {

namespace {

// write() may take only part of the bytes, so the rest is offered again until none is left. Empty
// input succeeds without a call.
bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// The source is left with -1, so that only one object closes the descriptor.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, moving an object onto itself would close the descriptor and then keep its
  // number.
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (descriptor_ >= 0) close(descriptor_);
}

FileDescriptor OpenRegularFile(const char* path, LastLink links, int directory) {
  // O_NONBLOCK keeps the open itself from waiting for a pipe's writer; on a regular file it
  // changes nothing about reading.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (links == LastLink::refuse) flags |= O_NOFOLLOW;
  FileDescriptor file(openat(directory, path, flags));
  if (!file) return file;
  struct stat status;
  // The type is asked of the open descriptor, not of the path, so the answer holds for the very
  // file that is returned even if the name changes meanwhile.
  if (fstat(file.get(), &status) != 0) return FileDescriptor();
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return FileDescriptor();
  }
  return file;
}

// A result smaller than the room means that the file ended, not that a read came up short. After
// an error the count of bytes already read is lost.
std::int64_t ReadFull(int descriptor, std::span<char> room) {
  std::size_t filled = 0;
  while (filled < room.size()) {
    const ssize_t count = read(descriptor, room.data() + filled, room.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return static_cast<std::int64_t>(filled);
}

// Exactly `limit` bytes are accepted: with a limit of 5000, a block of 4096 may be followed by 904
// bytes, but not by 905.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit) {
  const FileDescriptor file = OpenRegularFile(path.c_str(), LastLink::refuse);
  if (!file) return std::nullopt;
  std::string content;
  char block[4096];
  for (;;) {
    const ssize_t got = read(file.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    // The file may grow while it is read: the limit holds for what was read, not what was stated.
    if (content.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
    content.append(block, static_cast<std::size_t>(got));
  }
}

FileDescriptor CreateFileBeside(const std::filesystem::path& target, mode_t mode,
                                std::filesystem::path& created) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr int kNameAttempts = 100;
  std::random_device random;
  // Both ends are inclusive and the array ends with a NUL: 37 elements give the indexes 0 to 35.
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = target.string() + ".";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    FileDescriptor file(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file) created = std::move(name);
    // Only a name that is already taken is worth another try; any other error would come back
    // under a new name too.
    if (file || errno != EEXIST) return file;
  }
  return FileDescriptor();
}

bool ReplaceFileOwnerOnly(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary;
  FileDescriptor file = CreateFileBeside(path, S_IRUSR | S_IWUSR, temporary);
  if (!file) return false;
  // Flushed before the rename, so that `path` does not come to name a file whose content has yet
  // to reach the disk.
  const bool written = WriteAll(file.get(), bytes) && fsync(file.get()) == 0;
  file = FileDescriptor();
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  // unlink may overwrite errno, so the cause of the failure is saved around it.
  const int error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}

}  // namespace platform
