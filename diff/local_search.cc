/*
 * Lists the matching local entries in two stages: the directories are collected into a queue, then
 * read one by one with the pattern. localsearch drives both through SearchSrcfiles and adds the
 * matcher, the size and date filter and the listing name. The queue's order fixes the order of the
 * result.
 */
#include "diff/local_search.h"

#include <algorithm>

#include "api/client.h"
#include "diff/console.h"
#include "diff/entry_filter.h"
#include "diff/find_files.h"
#include "diff/format.h"
#include "diff/target.h"

namespace {

using Ancestors = std::vector<platform::FileIdentity>;

// Two passes give the order: with a and b in the root and x in a, the queue gets a\, b\, then
// a\x\. ancestors holds the identities from the root down to the current directory, so a push
// needs its pop once the subtree is done.
void Descend(const std::wstring& root, const std::wstring& relativepath, Ancestors& ancestors,
             std::queue<std::wstring>& pathlist) {
  std::vector<std::pair<std::wstring, platform::FileIdentity>> subdirectories;
  for (const FoundFile& found :
       FindFiles(root + relativepath + L"*", platform::EntryKinds::directories_only)) {
    // Compared with the path above only, so a directory reachable by two separate links is walked
    // under both names.
    if (std::find(ancestors.begin(), ancestors.end(), found.identity) != ancestors.end()) continue;
    subdirectories.emplace_back(relativepath + found.name + L"\\", found.identity);
    pathlist.push(subdirectories.back().first);
  }
  for (const auto& [subdirectory, identity] : subdirectories) {
    ancestors.push_back(identity);
    Descend(root, subdirectory, ancestors, pathlist);
    ancestors.pop_back();
  }
}

std::wstring DetailText(const fileentry& entry) {
  return UTF8toWideChar("\nSize: " + std::to_string(entry.size) + " (" + bytestring(entry.size) +
                        ")\nmTime: " + filetimestr(entry.mtime) + "\n");
}

}  // namespace

void descendpath(std::wstring root, std::wstring relativepath, std::queue<std::wstring>& pathlist) {
  Ancestors ancestors;
  // The root's own identity goes in first; otherwise a link back to it would be entered once more.
  if (const auto identity = FindDirectoryIdentity(root + relativepath)) {
    ancestors.push_back(*identity);
  }
  Descend(root, relativepath, ancestors, pathlist);
}

std::vector<fileentry> SearchSrcfiles(std::wstring basepath, std::wstring pattern,
                                      param::paramdata& param) {
  std::queue<std::wstring> directories;
  // The empty relative path stands for the base itself, so its entries come first.
  directories.push(L"");
  if (param.local.recursion) descendpath(basepath, L"", directories);
  std::vector<fileentry> result;
  for (; !directories.empty(); directories.pop()) {
    const std::wstring& relative = directories.front();
    for (FoundFile& found : FindFiles(basepath + relative + pattern)) {
      fileentry entry;
      entry.name = std::move(found.name) + (found.isdir ? L"\\" : L"");
      entry.isdir = found.isdir;
      entry.size = found.size;
      entry.mtime = found.mtime;
      entry.relativepath = relative + entry.name;
      entry.absolutepath = basepath + entry.relativepath;
      result.push_back(std::move(entry));
    }
  }
  return result;
}

std::vector<fileentry> localsearch(param::paramdata& param) {
  const TargetSplit split = SplitTarget(param.local);
  if (split.wildcard_directory) param.local.recursion = true;
  WriteErr(L"target " + split.target + L"\n");
  WriteErr(param.local.recursion ? "recursion 1\n" : "recursion 0\n");
  WriteErr(L"...loading " + split.basepath + L"\n");
  const TargetMatcher matcher(split.target, param.local.regex);
  // In these two cases the target cannot serve as a file pattern within each directory, so
  // everything is listed and the matcher picks by relative path.
  const bool enumerate_all = param.local.regex || (!split.base_given && split.wildcard_directory);
  std::vector<fileentry> result;
  for (fileentry& entry :
       SearchSrcfiles(split.basepath, enumerate_all ? L"*" : split.target, param)) {
    if (!matcher.Matches(entry.relativepath) ||
        !PassesSizeAndDateFilter(param, entry.size, entry.mtime)) {
      continue;
    }
    // With ignoredir set, directories stay in the result but keep an empty listname.
    if (!param.local.ignoredir) {
      entry.listname = entry.relativepath;
    } else if (!entry.isdir) {
      entry.listname = entry.name;
    }
    if (param.verbose) entry.detail = DetailText(entry);
    result.push_back(std::move(entry));
  }
  WriteErr("local match " + std::to_string(result.size()) + "\n");
  return result;
}
