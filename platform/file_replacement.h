// Writing a file's new content so that a failure never destroys what was there before.
#pragma once

#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <memory>
#include <ostream>

namespace platform {

// New content for the file at `path`. A regular file, or a name not taken yet, gets the content
// under a fresh temporary name beside it, created with the permissions a new file gets (or those
// of the file it replaces); Commit() renames it over `path`, and until then whatever is at `path`
// stays as it was. Anything else at `path` (a pipe, a device) is written directly. A link as the
// last component is followed: the file it names is replaced. An uncommitted temporary file is
// removed when the object goes. One thread at a time.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when nothing could be opened for writing (errno tells why).
  bool is_open() const { return buffer_ != nullptr; }
  // The content goes here; it can seek where the file can.
  std::ostream& stream() { return stream_; }
  // Writes out what is buffered, closes, and puts the new content in place. False when a write,
  // the close or the rename failed; the temporary file is then removed.
  bool Commit();

 private:
  bool Close();

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when written directly
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer_;
  std::ostream stream_{nullptr};
};

}  // namespace platform
