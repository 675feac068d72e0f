#include "diff/hash/remote_hash.h"

#include "diff/hash/hash_filter.h"
#include "diff/hash/hash_report.h"
#include "diff/remote/vault_store.h"
#include "platform/tick.h"

namespace {

using Download = RemoteStore::Download;

constexpr int kDownloadAttempts = 3;
// Of those, how many may end with the service silent: a second silence is not worth a third wait.
constexpr int kSilentAttempts = 2;

// A final status or a file that changed gives the same answer however often it is asked.
bool WorthAnotherAttempt(Download outcome, int& silent) {
  if (outcome == Download::refused || outcome == Download::changed) return false;
  return outcome != Download::timed_out || ++silent < kSilentAttempts;
}

std::string FailureLine(const RemoteStore::Fetched& last, const std::string& path) {
  switch (last.outcome) {
    case Download::changed:
      return "remote file changed during the check: " + path + "\n";
    case Download::refused:
      return "cannot hash " + path + ": the service answered " + std::to_string(last.status) + "\n";
    default:
      return "cannot hash " + path + "\n";
  }
}

}  // namespace

std::optional<std::wstring> RemoteFileHash(RemoteStore& store, const std::string& fileid,
                                           std::int64_t filesize, HashFilter::Hash hashtype,
                                           RunContext& run, RemoteStore::Fetched& last) {
  Console& console = run.console;
  int silent = 0;
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    HashFilter::hashfilter filter(hashtype, run.hashing);
    const std::uint64_t start = platform::TickCountMs();
    console.WriteChatter("download...\n");
    console.FlushErr();  // before the wait, and before the download's own lines
    last = store.Fetch(fileid, filesize, filter, [&](std::int64_t done) {
      if (console.ShowsProgress()) {
        console.WriteErr(ProgressLine(done, filesize, platform::TickCountMs() - start));
      }
    });
    if (last.outcome != Download::complete) {
      console.WriteErr("\ndownload failed. \n");
      if (!WorthAnotherAttempt(last.outcome, silent)) break;
      continue;
    }
    console.WriteChatter("\ndone.\n");
    // A digest that failed (a buffer that could not be had) leaves the stream failed.
    if (!filter.flush()) return std::nullopt;
    return HashText(filter, hashtype);
  }
  return std::nullopt;
}

std::optional<std::wstring> RemoteItemHash(RemoteStore& store, const KumuloFileItem& item,
                                           HashFilter::Hash hashtype, RunContext& run) {
  RemoteStore::Fetched last;
  std::optional<std::wstring> text = RemoteFileHash(store, item.id, item.size, hashtype, run, last);
  if (!text) {
    run.console.ReportIncomplete(FailureLine(last, WideChartoUTF8(ViewPath(item.namepath()))));
  }
  return text;
}
