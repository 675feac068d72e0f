#include "diff/remote/remote_side.h"

#include <algorithm>

#include "diff/remote/vault_store.h"
#include "diff/select/directory_hint.h"
#include "diff/select/selection.h"
#include "diff/select/target.h"
#include "platform/pages.h"

namespace {

// Files downloaded ahead of the one whose digests are asked for: enough to keep every connection
// of the download limit busy with small files, and a few dozen at least, so that one slow file
// does not leave the connections idle.
std::size_t FilesAhead() { return std::max<std::size_t>(64, 2 * std::max(maxdownloadthread, 1)); }

TargetSplit SplitRemoteTarget(const param::search_param& remote) {
  TargetSplit split = SplitTarget(remote);
  if (!split.basepath.starts_with(L'\\')) split.basepath.insert(0, 1, L'\\');
  return split;
}

// Where the paths of the base's items begin: inside the view, or below the account's real root
// for a base beginning with "\\".
class BasePrefix {
 public:
  explicit BasePrefix(const std::wstring& base)
      : top_(base.starts_with(L"\\\\")), prefix_(top_ ? base.substr(1) : ViewPath(base)) {}

  // The item's path below the base, from its display path and the path the view shows.
  std::wstring_view RelativePath(std::wstring_view display, std::wstring_view in_view) const {
    std::wstring_view rel = top_ ? display : in_view;
    if (rel.starts_with(prefix_)) rel.remove_prefix(prefix_.size());
    return rel;
  }

 private:
  const bool top_;
  const std::wstring prefix_;
};

}  // namespace

std::vector<Entry> RemoteSide::Search(param::paramdata& param) {
  const TargetSplit split = SplitRemoteTarget(param.remote);
  const bool recursion = param.remote.recursion || split.wildcard_directory;
  const Selection selection(param, param.remote, split.target, recursion, split.basepath,
                            run_.console);
  const SharedItems items = KumuloServer(store_, run_).listKumuloDir(split.basepath, recursion);
  const BasePrefix base(split.basepath);
  // Room for every item at once: a target mostly keeps most of them, and an array grown by
  // doubling would take fresh memory for each larger copy. The room is taken in huge pages, and
  // what stays unused is touched at most to the end of the last huge page filled.
  std::vector<Entry> entries;
  platform::ReserveInHugePages(entries, items->size());
  bool names_a_folder = false;
  std::wstring display;  // each item's display path in turn, in one text
  for (std::size_t i = 0; i < items->size(); ++i) {
    const KumuloFileItem& item = (*items)[i];
    item.namepath(display);
    // Views of `display`: every item of a large listing passes here.
    const std::wstring_view in_view = InView(display);
    const std::wstring_view rel = base.RelativePath(display, in_view);
    const bool folder = item.id.empty();
    names_a_folder = names_a_folder || (folder && rel == split.target);
    std::wstring list_path;
    list_path.reserve(rel.size() + 1);
    list_path.assign(rel);
    if (folder) list_path += L'\\';
    Found found{.match_path = rel,
                .list_path = std::move(list_path),
                .name = item.name,
                .shown_directory = {},
                .shown_path = in_view,
                .isdir = folder,
                .size = item.size,
                .mtime = item.mtime,
                .ctime = item.ctime,
                .btime = item.btime};
    selection.Add(std::move(found), i, entries);
  }
  if (param.hash != 0) items_ = items;
  selection.WriteMatchCount(Label(), entries.size());
  if (names_a_folder && NamesOnePath(param.remote, split)) {
    WriteDirectoryHint(param.remote, run_.console);
  }
  return entries;
}

void RemoteSide::PlanDigests(const std::vector<const Entry*>& files, HashFilter::Hash kinds) {
  std::vector<const KumuloFileItem*> items;
  items.reserve(files.size());
  for (const Entry* entry : files) items.push_back(&(*items_)[entry->index]);
  run_.progress.Plan(files);
  planned_.reset();  // the downloads of an earlier plan end before the next ones start
  planned_ = std::make_unique<RemoteDigests>(store_, run_, kinds, std::move(items), FilesAhead());
}

std::optional<std::wstring> RemoteSide::Digest(const Entry& entry, HashFilter::Hash kinds) {
  const KumuloFileItem& item = (*items_)[entry.index];
  run_.progress.Begin(entry);
  std::optional<std::wstring> digests;
  if (planned_ && planned_->IsNext(item)) {
    digests = planned_->TakeNext();
  } else {  // a file that no plan holds is downloaded on its own
    digests = RemoteDigests(store_, run_, kinds, {&item}, 1).TakeNext();
  }
  run_.progress.End();
  return digests;
}

std::wstring RemoteSide::SlashPath(const Entry& entry) const {
  std::wstring path = entry.listname;
  if (path.ends_with(L'\\')) path.pop_back();
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}
