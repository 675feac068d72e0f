#include "diff/hash/file_hash.h"

#include <cerrno>
#include <span>
#include <system_error>

#include "api/client.h"
#include "diff/hash/hash_report.h"
#include "platform/tick.h"

namespace {

std::nullopt_t CannotRead(Console& console, const std::wstring& absolutepath, int error,
                          bool after_progress) {
  console.ReportIncomplete(std::string(after_progress ? "\n" : "") + "cannot read " +
                           WideChartoUTF8(absolutepath) + ": " +
                           std::generic_category().message(error) + "\n");
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring> FileHash(const fileentry& entry, HashFilter::Hash hashtype,
                                     platform::DirectoryHandles& handles, RunContext& run) {
  Console& console = run.console;
  const std::wstring& absolutepath = entry.absolutepath;
  const std::int64_t size = entry.size;
  HashFilter::hashfilter filter(hashtype, run.hashing.lanes(), run.hashing.file_slots());
  const platform::FileDescriptor file = platform::OpenLocalFile(handles, entry.diskpath);
  if (!file) return CannotRead(console, absolutepath, errno, false);
  const std::uint64_t start = platform::TickCountMs();
  std::int64_t processed = 0;
  bool shown = false;
  for (;;) {
    // The file is read straight into the stream's slot: no buffer of its own, no copy.
    const std::span<char> room = filter.rdbuf()->PutRoom();
    if (room.empty()) return CannotRead(console, absolutepath, ENOMEM, shown);
    const std::int64_t count = platform::ReadFull(file.get(), room);
    if (count < 0) return CannotRead(console, absolutepath, errno, shown);
    filter.rdbuf()->Commit(count);
    processed += count;
    std::string progress;
    if (console.ShowsProgress()) {
      progress = ProgressLine(processed, size, platform::TickCountMs() - start);
      shown = true;
    }
    // The last line goes out with the closing text in one write: a small file costs one.
    if (count < static_cast<std::int64_t>(room.size())) {
      console.WriteErr(progress);
      console.WriteChatter("\ndone.\n");
      break;
    }
    console.WriteErr(progress);
  }
  if (!filter.flush()) {  // a digest failed: the read itself went well
    console.ReportIncomplete("cannot hash " + WideChartoUTF8(absolutepath) + "\n");
    return std::nullopt;
  }
  return HashText(filter, hashtype);
}
