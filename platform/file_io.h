// Opening, reading and replacing files the way the program needs it: an open never blocks on a
// pipe or a device, a file that must be private is never written through a link someone planted,
// and a replaced file is replaced whole or not at all.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// An owned file descriptor, closed when the object goes. Move-only; one thread at a time.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return descriptor_; }
  // Hands the descriptor over to the caller, who closes it; the object is then empty.
  int release() { return std::exchange(descriptor_, -1); }
  explicit operator bool() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

enum class LastLink { follow, refuse };

// Opens the regular file `path` for reading; a relative path is taken from the directory open as
// `directory` (AT_FDCWD: the working directory). The open does not wait on a pipe or a device,
// and anything but a regular file is refused (EINVAL); with LastLink::refuse, so is a symbolic
// link as the last component (ELOOP). On failure the descriptor is empty and errno tells why.
FileDescriptor OpenRegularFile(const char* path, LastLink links, int directory = AT_FDCWD);

// Fills `room` from the file open as `descriptor` unless the file ends first. Returns the number
// of bytes read, or -1 with errno set.
std::int64_t ReadFull(int descriptor, std::span<char> room);

// The whole content of the regular file `path` (a link as its last component refused), when it
// holds at most `limit` bytes. Nothing when it cannot be opened or read, is not a regular file or
// is larger.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit);

// Creates a file under a fresh name beside `target` (its name with a random suffix) with
// `mode` under the process's umask, exclusively, so never through a link that someone planted
// under that name; `created` receives the name. Empty with errno set on failure.
FileDescriptor CreateFileBeside(const std::filesystem::path& target, mode_t mode,
                                std::filesystem::path& created);

// Replaces `path` with a new file that holds `bytes` and that only its owner may read and write:
// written under a fresh temporary name beside it (created exclusively, so never through a link),
// flushed to disk and then renamed over `path`. A link standing at `path` is replaced, never
// followed, and a failure or a crash never leaves part of a file there. False on failure, with
// the temporary file removed and errno telling why.
bool ReplaceFileOwnerOnly(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
