#include "diff/compare/pair_comparison.h"

#include "diff/hash/file_hash.h"
#include "diff/hash/remote_hash.h"
#include "diff/report/console.h"
#include "diff/report/format.h"

PairComparison::PairComparison(KumuloAPI& API, const param::paramdata& param, std::size_t total)
    : api_(API), param_(param), hash_(static_cast<HashFilter::Hash>(param.hash)), total_(total) {}

Mark PairComparison::Compare(std::wstring_view name, fileentry& local, KumuloFileItem& remote,
                             std::size_t counter) {
  if (param_.ignoresize && param_.ignoretime) return Mark::unchecked;
  if (param_.verbose) WriteOut(L"\n" + std::wstring(name) + L"\n");
  // Both tests run, so that a verbose block shows both even when the sizes differ.
  const bool same_size = SameSize(local, remote);
  const bool same_time = SameTime(local, remote);
  bool same = same_size && same_time;
  if (same && hash_ != 0) same = SameDigests(local, remote, counter);
  return same ? Mark::same : Mark::differ;
}

bool PairComparison::SameSize(const fileentry& local, const KumuloFileItem& remote) const {
  if (param_.ignoresize || local.isdir) return true;
  if (param_.verbose) {
    WriteOut("left  size: " + std::to_string(local.size) +
             "\nright size: " + std::to_string(remote.size) + "\n");
  }
  return local.size == remote.size;
}

bool PairComparison::SameTime(const fileentry& local, const KumuloFileItem& remote) const {
  if (param_.ignoretime) return true;
  // The service states its times in whole seconds, so the local time loses what lies below a
  // second. A remote time stated with milliseconds therefore never equals a local one.
  const FILETIME seconds = local.mtime - local.mtime % platform::kTicksPerSecond;
  if (param_.verbose) {
    WriteOut("left  time: " + filetimestr(seconds) + "\nright time: " + filetimestr(remote.mtime) +
             "\n");
  }
  return seconds == remote.mtime;
}

bool PairComparison::SameDigests(fileentry& local, KumuloFileItem& remote, std::size_t counter) {
  WriteErr(std::to_string(counter) + "/" + std::to_string(total_) + "\n");
  const std::optional<std::wstring> local_text = LocalDigests(local);
  const std::optional<std::wstring> remote_text = RemoteDigests(remote);
  local.hashtext = local_text.value_or(L"");
  remote.hashtext = remote_text.value_or(L"");
  if (param_.verbose) WriteOut(L"left  hash" + local.hashtext + L"right hash" + remote.hashtext);
  // A digest that could not be had matches nothing, not even another that could not be had.
  return local_text && remote_text && *local_text == *remote_text;
}

std::optional<std::wstring> PairComparison::LocalDigests(const fileentry& entry) {
  if (entry.isdir) return std::wstring();
  WriteErr(L" local hash check:" + entry.name + L"\n");
  return FileHash(entry, hash_, handles_);
}

std::optional<std::wstring> PairComparison::RemoteDigests(const KumuloFileItem& item) {
  if (item.id.empty()) return std::wstring();
  WriteErr(L" remote hash check:" + item.name + L"\n");
  return RemoteItemHash(api_, item, hash_);
}
