/*
 * Reads one local file slot by slot into a hashing stream, flushes it to end the digests and
 * returns their text, or reports to the console and returns nothing when a step fails.
 */
#include "diff/hash/file_hash.h"

#include <cerrno>
#include <span>
#include <system_error>

#include "api/client.h"
#include "diff/hash/hash_report.h"

namespace {

std::nullopt_t CannotRead(Console& console, const fileentry& entry, int error) {
  console.ReportIncomplete("cannot read " + WideChartoUTF8(entry.absolutepath()) + ": " +
                           std::generic_category().message(error) + "\n");
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring> FileHash(const fileentry& entry, HashFilter::Hash hashtype,
                                     platform::DirectoryHandles& handles, RunContext& run) {
  Console& console = run.console;
  HashFilter::hashfilter filter(hashtype, run.hashing.lanes(), run.hashing.file_slots());
  const platform::FileDescriptor file = platform::OpenLocalFile(handles, entry.diskpath);
  // errno is copied into the argument before the message is built, so building it cannot change
  // the reason shown.
  if (!file) return CannotRead(console, entry, errno);
  std::int64_t processed = 0;
  for (;;) {
    // The file is read straight into the stream's slot: no buffer of its own, no copy.
    const std::span<char> room = filter.rdbuf()->PutRoom();
    if (room.empty()) return CannotRead(console, entry, ENOMEM);
    const std::int64_t count = platform::ReadFull(file.get(), room);
    if (count < 0) return CannotRead(console, entry, errno);
    filter.rdbuf()->Commit(count);
    processed += count;
    run.progress.Read(processed);
    // A short read marks the end; a file of exactly two slots takes a third round that reads 0
    // bytes.
    if (count < static_cast<std::int64_t>(room.size())) break;
  }
  console.WriteChatter("\ndone.\n");
  // The flush hashes what is left and ends the digests; until then their text is empty.
  if (!filter.flush()) {  // a digest failed: the read itself went well
    console.ReportIncomplete("cannot hash " + WideChartoUTF8(entry.absolutepath()) + "\n");
    return std::nullopt;
  }
  return HashText(filter, hashtype);
}
