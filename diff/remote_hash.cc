#include "diff/remote_hash.h"

#include "diff/console.h"
#include "diff/hash_filter.h"
#include "diff/hash_report.h"
#include "diff/vault_store.h"
#include "platform/tick.h"

namespace {

constexpr int kDownloadAttempts = 3;

// The download's progress callback is a plain function, so what it shows of the current attempt
// lives here.
std::uint64_t starttick = 0;
std::int64_t size = 0;

void ShowProgress(std::int64_t trans) {
  WriteErr(ProgressLine(trans, size, platform::TickCountMs() - starttick));
}

}  // namespace

std::optional<std::wstring> RemoteFileHash(KumuloAPI& API, std::string fileid,
                                           std::int64_t filesize, HashFilter::Hash hashtype) {
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    HashFilter::hashfilter filter(hashtype);
    starttick = platform::TickCountMs();
    size = filesize;
    WriteErr("download...\n");
    FlushErr();  // before the wait, and before the download's own lines
    if (!API.DownloadFile(fileid, filter, size, ShowProgress)) {
      WriteErr("\ndownload failed. \n");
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
  if (!text) ReportIncomplete("cannot hash " + WideChartoUTF8(ViewPath(item.namepath())) + "\n");
  return text;
}
