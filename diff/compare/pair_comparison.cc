#include "diff/compare/pair_comparison.h"

#include "api/client.h"
#include "diff/report/format.h"

PairComparison::PairComparison(Side& local_side, Side& remote_side, const param::paramdata& param,
                               Console& console, std::size_t total)
    : local_side_(local_side),
      remote_side_(remote_side),
      param_(param),
      console_(console),
      hash_(static_cast<HashFilter::Hash>(param.hash)),
      total_(total) {}

Mark PairComparison::Compare(std::wstring_view name, Entry& local, Entry& remote,
                             std::size_t counter) {
  findings_ = {};
  // Sizes and times both ignored leave the digests, when asked for, as the one test.
  if (param_.ignoresize && param_.ignoretime && hash_ == 0) return Mark::unchecked;
  if (param_.verbose) console_.WriteOut(L"\n" + std::wstring(name) + L"\n");
  // Both tests run, so that a verbose block shows both even when the sizes differ.
  const bool same_size = SameSize(local, remote);
  const bool same_time = SameTime(local, remote);
  findings_.size_differs = !same_size;
  findings_.time_differs = !same_time;
  bool same = same_size && same_time;
  if (same && hash_ != 0) same = SameDigests(local, remote, counter);
  return same ? Mark::same : Mark::differ;
}

void PairComparison::PlanDigests(const std::vector<std::pair<const Entry*, const Entry*>>& pairs) {
  if (hash_ == 0) return;
  std::vector<const Entry*> local;
  std::vector<const Entry*> remote;
  for (const auto& [local_entry, remote_entry] : pairs) {
    if (!WillHash(*local_entry, *remote_entry)) continue;
    local.push_back(local_entry);
    remote.push_back(remote_entry);
  }
  local_side_.PlanDigests(local, hash_);
  remote_side_.PlanDigests(remote, hash_);
}

bool PairComparison::WillHash(const Entry& local, const Entry& remote) const {
  return hash_ != 0 && !(param_.ignoresize && param_.ignoretime) && !local.isdir &&
         SizesMatch(local, remote) && TimesMatch(local, remote);
}

namespace {

// The service states its times in whole seconds, so the local time loses what lies below a
// second. A remote time stated with milliseconds therefore never equals a local one.
FILETIME WholeSeconds(FILETIME time) { return time - time % platform::kTicksPerSecond; }

}  // namespace

bool PairComparison::SizesMatch(const Entry& local, const Entry& remote) const {
  return param_.ignoresize || local.isdir || local.size == remote.size;
}

bool PairComparison::TimesMatch(const Entry& local, const Entry& remote) const {
  return param_.ignoretime || WholeSeconds(local.mtime) == remote.mtime;
}

bool PairComparison::SameSize(const Entry& local, const Entry& remote) const {
  if (param_.verbose && !param_.ignoresize && !local.isdir) {
    console_.WriteOut("left  size: " + std::to_string(local.size) +
                      "\nright size: " + std::to_string(remote.size) + "\n");
  }
  return SizesMatch(local, remote);
}

bool PairComparison::SameTime(const Entry& local, const Entry& remote) const {
  if (param_.verbose && !param_.ignoretime) {
    console_.WriteOut("left  time: " + filetimestr(WholeSeconds(local.mtime)) +
                      "\nright time: " + filetimestr(remote.mtime) + "\n");
  }
  return TimesMatch(local, remote);
}

bool PairComparison::SameDigests(Entry& local, Entry& remote, std::size_t counter) {
  console_.WriteChatter(std::to_string(counter) + "/" + std::to_string(total_) + "\n");
  const std::optional<std::wstring> local_text = Digests(local_side_, local);
  const std::optional<std::wstring> remote_text = Digests(remote_side_, remote);
  local.hashtext = local_text.value_or(L"");
  remote.hashtext = remote_text.value_or(L"");
  if (param_.verbose) {
    console_.WriteOut(L"left  hash" + local.hashtext + L"right hash" + remote.hashtext);
  }
  // A digest that could not be had matches nothing, not even another that could not be had.
  findings_.digest_missing = !local_text || !remote_text;
  return local_text && remote_text && *local_text == *remote_text;
}

std::optional<std::wstring> PairComparison::Digests(Side& side, const Entry& entry) {
  if (entry.isdir) return std::wstring();
  console_.WriteChatter(" " + std::string(side.Label()) +
                        " hash check:" + WideChartoUTF8(entry.name) + "\n");
  return side.Digest(entry, hash_);
}
