// The selection that both searches make of what their walk found: the target's pattern, the size
// and date filter, the name each kept thing is listed under, and its verbose detail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diff/cli/param.h"
#include "diff/report/console.h"
#include "diff/select/entry.h"
#include "diff/select/target.h"

// What a walk found, as the selection sees it. The views must outlive the call.
struct Found {
  std::wstring_view match_path;  // what the pattern is matched against
  std::wstring list_path;        // its name when the directory tree is kept
  std::wstring_view name;        // its own name, its name with /d (files only)
  // How a line on standard error names it: the directory's text followed by the path's.
  std::wstring_view shown_directory;
  std::wstring_view shown_path;
  bool isdir = false;
  std::int64_t size = 0;
  FILETIME mtime = 0;
  // Shown by the verbose detail after the modification time when the side knows them.
  std::optional<FILETIME> ctime;
  std::optional<FILETIME> btime;
};

// One side's selection. `run`'s console gets its lines; one thread at a time.
class Selection {
 public:
  // Writes "target " + pattern, "recursion 0|1" and "...loading " + base on standard error, then
  // compiles `pattern` for `side` (a regular expression when side.regex). Throws
  // InvalidTargetError when the expression does not compile.
  Selection(const param::paramdata& param, const param::search_param& side,
            const std::wstring& pattern, bool recursion, const std::wstring& base,
            Console& console);

  // Appends the entry of what the walk found to `entries`, with `index` as its record in the
  // side's list, unless the pattern or the filters leave it out. Its listname is
  // `found.list_path`, or with /d its own name for a file and nothing for a directory; with
  // param.verbose its detail is "\nSize: N (SIZE)\nmTime: TIME\n", then the cTime and bTime
  // lines when the side knows those times. A regular expression whose search reaches the bound on
  // its work cannot say whether the path matches: "cannot match PATH: REASON" makes the output
  // incomplete, and nothing is added.
  void Add(Found found, std::size_t index, std::vector<Entry>& entries) const;

  // Writes "<label> match N" on standard error.
  void WriteMatchCount(const char* label, std::size_t count) const;

 private:
  bool MatchesOrReport(const Found& found) const;

  const param::paramdata& param_;
  const bool ignoredir_;
  const TargetMatcher matcher_;
  Console& console_;
};
