#include "diff/remote/remote_search.h"

#include "diff/remote/vault_store.h"
#include "diff/report/console.h"
#include "diff/report/format.h"
#include "diff/select/entry_filter.h"
#include "diff/select/target.h"

namespace {

std::wstring DetailText(const KumuloFileItem& item) {
  return UTF8toWideChar("\nSize: " + std::to_string(item.size) + " (" + bytestring(item.size) +
                        ")\nmTime: " + filetimestr(item.mtime) + "\ncTime: " +
                        filetimestr(item.ctime) + "\nbTime: " + filetimestr(item.btime) + "\n");
}

// What the search keeps of the base's listing, and under which names.
class Selection {
 public:
  Selection(const param::paramdata& param, const TargetSplit& split)
      : param_(param),
        matcher_(split.target, param.remote.regex),
        top_(split.basepath.starts_with(L"\\\\")),
        prefix_(top_ ? split.basepath.substr(1) : ViewPath(split.basepath)) {}

  // Names the item and says whether it is kept.
  bool Take(KumuloFileItem& item) const {
    std::wstring rel = RelativePath(item);
    if (!MatchesOrReport(rel, item)) return false;
    const bool folder = item.id.empty();
    if (folder) rel += L'\\';
    if (!PassesSizeAndDateFilter(param_, item.size, item.mtime)) return false;
    if (!param_.remote.ignoredir) {
      item.listname = std::move(rel);
    } else if (!folder) {
      item.listname = item.name;
    }
    if (param_.verbose) item.detail = DetailText(item);
    return true;
  }

 private:
  // The item's path relative to the base, in a text of its own size: it is kept as the listname.
  std::wstring RelativePath(const KumuloFileItem& item) const {
    const std::wstring path = top_ ? item.namepath() : ViewPath(item.namepath());
    std::wstring_view rel = path;
    if (rel.starts_with(prefix_)) rel.remove_prefix(prefix_.size());
    return std::wstring(rel);
  }

  // A search that reached its bound cannot say whether the item belongs to the result.
  bool MatchesOrReport(const std::wstring& rel, const KumuloFileItem& item) const {
    try {
      return matcher_.Matches(rel);
    } catch (const RegularExpressionError& error) {
      ReportIncomplete("cannot match " + WideChartoUTF8(ViewPath(item.namepath())) + ": " +
                       error.what() + "\n");
      return false;
    }
  }

  const param::paramdata& param_;
  const TargetMatcher matcher_;
  const bool top_;             // the base lies below the account's real root
  const std::wstring prefix_;  // the base as the paths of its items begin
};

TargetSplit SplitRemoteTarget(const param::search_param& remote) {
  TargetSplit split = SplitTarget(remote);
  if (!split.basepath.starts_with(L'\\')) split.basepath.insert(0, 1, L'\\');
  return split;
}

}  // namespace

std::vector<KumuloFileItem> remotesearch(KumuloAPI& API, param::paramdata& param) {
  KumuloServer server(API);
  const TargetSplit split = SplitRemoteTarget(param.remote);
  const bool recursion = param.remote.recursion || split.wildcard_directory;
  WriteErr(L"target " + split.target + L"\n");
  WriteErr(recursion ? "recursion 1\n" : "recursion 0\n");
  WriteErr(L"...loading " + split.basepath + L"\n");
  const Selection selection(param, split);
  std::vector<KumuloFileItem> items = server.listKumuloDir(split.basepath, recursion);
  // Kept items move to the front: the listing may be large, so it is not copied.
  std::size_t kept = 0;
  for (KumuloFileItem& item : items) {
    if (!selection.Take(item)) continue;
    if (&items[kept] != &item) items[kept] = std::move(item);
    ++kept;
  }
  items.resize(kept);
  WriteErr("remote match " + std::to_string(kept) + "\n");
  return items;
}
