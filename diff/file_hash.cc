#include "diff/file_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>

#include "api/client.h"
#include "diff/console.h"
#include "diff/disk_path.h"
#include "diff/hash_report.h"
#include "platform/tick.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Fills `room` from the file unless the file ends first. Returns the bytes read, or -1 with
// errno set.
std::int64_t ReadBlock(int descriptor, std::span<char> room) {
  std::size_t filled = 0;
  while (filled < room.size()) {
    const ssize_t count = read(descriptor, room.data() + filled, room.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    filled += count;
  }
  return static_cast<std::int64_t>(filled);
}

std::nullopt_t CannotRead(const std::wstring& absolutepath, int error, bool after_progress) {
  WriteErr(std::string(after_progress ? "\n" : "") + "cannot read " + WideChartoUTF8(absolutepath) +
           ": " + std::generic_category().message(error) + "\n");
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring> FileHash(std::wstring absolutepath, std::int64_t size,
                                     HashFilter::Hash hashtype) {
  HashFilter::hashfilter filter(hashtype);
  const FileDescriptor file(open(DiskPath(absolutepath).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return CannotRead(absolutepath, errno, false);
  const std::uint64_t start = platform::TickCountMs();
  std::int64_t processed = 0;
  bool shown = false;
  for (;;) {
    // The file is read straight into the stream's slot: no buffer of its own, no copy.
    const std::span<char> room = filter.rdbuf()->PutRoom();
    if (room.empty()) return CannotRead(absolutepath, ENOMEM, shown);
    const std::int64_t count = ReadBlock(file.get(), room);
    if (count < 0) return CannotRead(absolutepath, errno, shown);
    filter.rdbuf()->Commit(count);
    processed += count;
    const std::string progress = ProgressLine(processed, size, platform::TickCountMs() - start);
    shown = true;
    // The last line goes out with the closing text in one write: a small file costs one.
    if (count < static_cast<std::int64_t>(room.size())) {
      WriteErr(progress + "\ndone.\n");
      break;
    }
    WriteErr(progress);
  }
  if (!filter.flush()) {  // a digest failed: the read itself went well
    WriteErr("cannot hash " + WideChartoUTF8(absolutepath) + "\n");
    return std::nullopt;
  }
  return HashText(filter, hashtype);
}
