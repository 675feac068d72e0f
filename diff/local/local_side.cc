/*
 * Searches the local tree and serves digests and paths for the entries found. Search keeps the
 * walked files in files_ and hands on their index there, so Digest and SlashPath work only after
 * Search and on entries of its latest run, since a new Search replaces files_.
 */
#include "diff/local/local_side.h"

#include "diff/hash/file_hash.h"
#include "diff/local/disk_path.h"
#include "diff/local/local_walk.h"
#include "diff/select/directory_hint.h"
#include "diff/select/selection.h"
#include "diff/select/target.h"
#include "platform/dir_search.h"
#include "platform/local_name.h"
#include "platform/pages.h"

std::vector<Entry> LocalSide::Search(param::paramdata& param) {
  const TargetSplit split = SplitTarget(param.local);
  if (split.wildcard_directory) param.local.recursion = true;
  const Selection selection(param, param.local, split.target, param.local.recursion, split.basepath,
                            run_.console);
  const bool enumerate_all = param.local.regex || (!split.base_given && split.wildcard_directory);
  files_ = SearchSrcfiles(split.basepath, enumerate_all ? L"*" : split.target,
                          param.local.recursion, run_.console);
  // Room for every file at once, in huge pages, as the remote side makes it.
  std::vector<Entry> entries;
  platform::ReserveInHugePages(entries, files_.size());
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const fileentry& file = files_[i];
    // Add gets i, not the position in entries: the two drift apart once a file is not selected,
    // and Digest and SlashPath look the file up by this number.
    selection.Add({.match_path = file.relativepath,
                   .list_path = file.relativepath,
                   .name = file.name,
                   .shown_directory = *file.basedirectory,
                   .shown_path = file.relativepath,
                   .isdir = file.isdir,
                   .size = file.size,
                   .mtime = file.mtime,
                   .ctime = std::nullopt,
                   .btime = std::nullopt},
                  i, entries);
  }
  selection.WriteMatchCount(Label(), entries.size());
  // The disk is asked about base plus target only when the target names one path; the hint follows
  // if that path is a directory.
  if (NamesOnePath(param.local, split) &&
      platform::DirectoryIdentity(DiskPath(split.basepath + split.target))) {
    WriteDirectoryHint(param.local, run_.console);
  }
  return entries;
}

void LocalSide::PlanDigests(const std::vector<const Entry*>& files, HashFilter::Hash /*kinds*/) {
  run_.progress.Plan(files);
}

std::optional<std::wstring> LocalSide::Digest(const Entry& entry, HashFilter::Hash kinds) {
  run_.progress.Begin(entry);
  std::optional<std::wstring> digests = FileHash(files_[entry.index], kinds, handles_, run_);
  // Reached also when FileHash gives no value, so Begin is still paired with End.
  run_.progress.End();
  return digests;
}

std::wstring LocalSide::SlashPath(const Entry& entry) const {
  const platform::LocalPath& disk = files_[entry.index].diskpath;
  // Built from the file upwards: for c in b in a, the path grows from c to b/c to a/b/c.
  std::string path = disk.name;
  // The walk's root has no parent; its own name is the base path, which the path leaves out.
  for (const platform::DiskDirectory* d = disk.directory.get(); d && d->parent(); d = d->parent()) {
    path.insert(0, d->name() + "/");
  }
  return platform::LocalNameToWide(path);
}
