// The report of the diff mode: one line a name, behind its mark, the counters and the summary
// that head the lines, and the exit code that tells a script how the trees differ.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "diff/select/entry.h"

// What the comparison found for one name.
enum class Mark {
  local_only,   // "(L )"
  remote_only,  // "( R)"
  same,         // "(==)": both sides, the same by every test made
  differ,       // "(<>)": both sides, a test found them different or could not be made
  unchecked,    // "(++)": both sides, nothing compared (sizes and times both ignored)
};

// What the tests of a pair found besides its mark: which ones found the sides different, and
// whether a digest could not be had.
struct PairFindings {
  bool size_differs = false;
  bool time_differs = false;
  bool digest_missing = false;
};

// What the comparison found for one name: the entries of both sides (null for a side without
// one; they belong to the run's pairing table) and what the tests of a pair found. `failed`: a
// test could not be made (a digest missing, more than one entry of the name on a side).
struct NameOutcome {
  Mark mark = Mark::differ;
  std::wstring_view name;
  const Entry* local = nullptr;
  const Entry* remote = nullptr;
  PairFindings findings;
  bool failed = false;
};

class DiffReport {
 public:
  // Counts `name` under `mark` and keeps its line: the mark's four characters, then the name.
  void Add(Mark mark, std::wstring_view name);

  // The summary, "left  only:" + local-only names, "right only:" + remote-only names, "all:" +
  // lines, then "same:" + same pairs and "diff:" + differing pairs, each only when not 0; then
  // every line, sorted by code point, so grouped by mark in the order "( R)", "(++)", "(<>)",
  // "(==)", "(L )". The lines are handed over: a second call has none left.
  std::vector<std::wstring> TakeLines();

  // 10 when a name is local only; else 11 when one is remote only; else 12 when a pair differs;
  // else 0. Pairs left unchecked change nothing.
  int ExitCode() const;

 private:
  std::size_t Count(Mark mark) const { return counts_[static_cast<std::size_t>(mark)]; }

  std::array<std::size_t, 5> counts_{};
  std::vector<std::wstring> lines_;
};
