/*
 * Narrows the walk's entries down to those that pass the target matcher and the size and date
 * filter, and gives the survivors the name they are listed by. The walk's pattern is a first cut
 * at most; the matcher decides on the relative path.
 */
#include "diff/local/local_search.h"

#include "api/client.h"
#include "diff/report/console.h"
#include "diff/report/format.h"
#include "diff/select/entry_filter.h"
#include "diff/select/target.h"

namespace {

std::wstring DetailText(const fileentry& entry) {
  return UTF8toWideChar("\nSize: " + std::to_string(entry.size) + " (" + bytestring(entry.size) +
                        ")\nmTime: " + filetimestr(entry.mtime) + "\n");
}

// A search that reached its bound cannot say whether the entry belongs to the result.
bool MatchesOrReport(const TargetMatcher& matcher, const fileentry& entry) {
  try {
    return matcher.Matches(entry.relativepath);
  } catch (const RegularExpressionError& error) {
    ReportIncomplete("cannot match " + WideChartoUTF8(entry.absolutepath) + ": " + error.what() +
                     "\n");
    return false;
  }
}

}  // namespace

std::vector<fileentry> localsearch(param::paramdata& param) {
  const TargetSplit split = SplitTarget(param.local);
  if (split.wildcard_directory) param.local.recursion = true;
  WriteErr(L"target " + split.target + L"\n");
  WriteErr(param.local.recursion ? "recursion 1\n" : "recursion 0\n");
  WriteErr(L"...loading " + split.basepath + L"\n");
  const TargetMatcher matcher(split.target, param.local.regex);
  // A regular expression cannot serve as the walk's wildcard, and a wildcard directory without a
  // base can match anywhere in the tree, so both walk with * and leave the choice to the matcher.
  const bool enumerate_all = param.local.regex || (!split.base_given && split.wildcard_directory);
  std::vector<fileentry> result =
      SearchSrcfiles(split.basepath, enumerate_all ? L"*" : split.target, param);
  // The entries that stay move up in place, in walk order.
  std::size_t kept = 0;
  for (fileentry& entry : result) {
    if (!MatchesOrReport(matcher, entry) ||
        !PassesSizeAndDateFilter(param, entry.size, entry.mtime)) {
      continue;
    }
    if (!param.local.ignoredir) {
      entry.listname = entry.relativepath;
    } else if (!entry.isdir) {
      entry.listname = entry.name;
    }
    if (param.verbose) entry.detail = DetailText(entry);
    // While nothing has been dropped, entry already sits in slot kept, and a self-move could empty
    // its strings. With A, B, C and B rejected, C moves to slot 1 and kept ends at 2.
    if (&entry != &result[kept]) result[kept] = std::move(entry);
    ++kept;
  }
  result.resize(kept);
  WriteErr("local match " + std::to_string(result.size()) + "\n");
  return result;
}
