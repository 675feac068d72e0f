#include "diff/hash/remote_hash.h"

#include "diff/hash/hash_filter.h"
#include "diff/hash/hash_report.h"
#include "diff/remote/vault_store.h"
#include "diff/report/console.h"
#include "platform/tick.h"

namespace {

using Failure = KumuloAPI::DownloadFailure;

constexpr int kDownloadAttempts = 3;
// Of those, how many may end with the service silent: a second silence is not worth a third wait.
constexpr int kSilentAttempts = 2;

// The download's progress callback is a plain function, so what it shows of the current attempt
// lives here.
std::uint64_t starttick = 0;
std::int64_t size = 0;

void ShowProgress(std::int64_t trans) {
  WriteErr(ProgressLine(trans, size, platform::TickCountMs() - starttick));
}

// A final status or a file that changed gives the same answer however often it is asked.
bool WorthAnotherAttempt(Failure failure, int& silent) {
  if (failure == Failure::refused || failure == Failure::changed) return false;
  return failure != Failure::timed_out || ++silent < kSilentAttempts;
}

std::string FailureLine(const KumuloAPI& API, const std::string& path) {
  switch (API.LastDownloadFailure()) {
    case Failure::changed:
      return "remote file changed during the check: " + path + "\n";
    case Failure::refused:
      return "cannot hash " + path + ": the service answered " +
             std::to_string(API.LastDownloadStatus()) + "\n";
    default:
      return "cannot hash " + path + "\n";
  }
}

}  // namespace

std::optional<std::wstring> RemoteFileHash(KumuloAPI& API, std::string fileid,
                                           std::int64_t filesize, HashFilter::Hash hashtype) {
  int silent = 0;
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    HashFilter::hashfilter filter(hashtype);
    starttick = platform::TickCountMs();
    size = filesize;
    WriteErr("download...\n");
    FlushErr();  // before the wait, and before the download's own lines
    if (!API.DownloadFile(fileid, filter, size, ShowProgress)) {
      WriteErr("\ndownload failed. \n");
      if (!WorthAnotherAttempt(API.LastDownloadFailure(), silent)) break;
      continue;
    }
    WriteErr("\ndone.\n");
    // A digest that failed (a buffer that could not be had) leaves the stream failed.
    if (!filter.flush()) return std::nullopt;
    return HashText(filter, hashtype);
  }
  return std::nullopt;
}

std::optional<std::wstring> RemoteItemHash(KumuloAPI& API, const KumuloFileItem& item,
                                           HashFilter::Hash hashtype) {
  std::optional<std::wstring> text = RemoteFileHash(API, item.id, item.size, hashtype);
  if (!text) ReportIncomplete(FailureLine(API, WideChartoUTF8(ViewPath(item.namepath()))));
  return text;
}
