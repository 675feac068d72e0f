// The tests that decide whether the two sides of one name are the same: size, modification time
// and, when asked, the content digests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diff/cli/param.h"
#include "diff/hash/hash_kind.h"
#include "diff/report/console.h"
#include "diff/report/diff_report.h"
#include "diff/select/entry.h"
#include "diff/select/side.h"

// One run's comparisons; the sides, `param` and `console` outlive it. The run's main thread.
class PairComparison {
 public:
  // `total` is the number of names that the run visits, shown in the progress of the digests.
  PairComparison(Side& local_side, Side& remote_side, const param::paramdata& param,
                 Console& console, std::size_t total);

  // The mark of the pair of `local` and `remote` (of one kind: both files or both directories),
  // the `counter`th name of the run:
  // - unchecked when param ignores both sizes and times and asks for no digests, and nothing
  //   else happens (with digests, they are the one test);
  // - else sizes (not for directories) and times are compared unless ignored: the local time cut
  //   to whole seconds, as the service states its times, the remote time as it is;
  // - when both found the pair the same and param.hash is set, the digests of both sides are
  //   computed and compared (directories have none: empty text), and each side's hashtext is
  //   set. Before them, "<counter>/<total>", " local hash check:<name>" and " remote hash
  //   check:<name>" lines on standard error. A digest that could not be had (its reason on
  //   standard error makes the output incomplete) makes the pair differ, also when the other
  //   side's could not be had either.
  // With param.verbose it writes to standard output "\n" + name + "\n", then the two lines of
  // each test made: "left  size: ", "right size: ", "left  time: ", "right time: " (the times
  // as filetimestr shows them), and "left  hash" + hash text, "right hash" + hash text.
  Mark Compare(std::wstring_view name, Entry& local, Entry& remote, std::size_t counter);
  // What the last Compare's tests found (all false for a pair left unchecked).
  const PairFindings& LastFindings() const { return findings_; }

  // Tells both sides which files' digests Compare will ask for, given the pairs that it will
  // compare in the order it will (local, remote), so that they may start on them early.
  void PlanDigests(const std::vector<std::pair<const Entry*, const Entry*>>& pairs);

 private:
  // Whether Compare asks for the digests of the pair's files; nothing is written.
  bool WillHash(const Entry& local, const Entry& remote) const;
  bool SizesMatch(const Entry& local, const Entry& remote) const;
  bool TimesMatch(const Entry& local, const Entry& remote) const;
  bool SameSize(const Entry& local, const Entry& remote) const;
  bool SameTime(const Entry& local, const Entry& remote) const;
  bool SameDigests(Entry& local, Entry& remote, std::size_t counter);
  std::optional<std::wstring> Digests(Side& side, const Entry& entry);

  Side& local_side_;
  Side& remote_side_;
  const param::paramdata& param_;
  Console& console_;
  const HashFilter::Hash hash_;
  const std::size_t total_;
  PairFindings findings_;
};
