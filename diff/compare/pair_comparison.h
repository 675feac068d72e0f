// The tests that decide whether the two sides of one name are the same: size, modification time
// and, when asked, the content digests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"
#include "diff/cli/param.h"
#include "diff/hash/hash_kind.h"
#include "diff/local/fileentry.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/report/diff_report.h"
#include "platform/disk_directory.h"

// One run's comparisons; `API` (signed in) and `param` outlive it. Main thread.
class PairComparison {
 public:
  // `total` is the number of names that the run visits, shown in the progress of the digests.
  PairComparison(KumuloAPI& API, const param::paramdata& param, std::size_t total);

  // The mark of the pair of `local` and `remote`, the `counter`th name of the run:
  // - unchecked when param ignores both sizes and times, and nothing else happens;
  // - else sizes (not for a local directory) and times are compared unless ignored: the local
  //   time cut to whole seconds, as the service states its times, the remote time as it is;
  // - when both found the pair the same and param.hash is set, the digests of both sides are
  //   computed and compared (a local directory and a remote folder have none: empty text), and
  //   each side's hashtext is set. Before them, "<counter>/<total>", " local hash check:<name>"
  //   and " remote hash check:<name>" lines on standard error. A digest that could not be had
  //   (its reason on standard error, counted by ReportIncomplete) makes the pair differ, also
  //   when the other side's could not be had either.
  // With param.verbose it writes to standard output "\n" + name + "\n", then the two lines of
  // each test made: "left  size: ", "right size: ", "left  time: ", "right time: " (the times
  // as filetimestr shows them), and "left  hash" + hash text, "right hash" + hash text.
  Mark Compare(std::wstring_view name, fileentry& local, KumuloFileItem& remote,
               std::size_t counter);

 private:
  bool SameSize(const fileentry& local, const KumuloFileItem& remote) const;
  bool SameTime(const fileentry& local, const KumuloFileItem& remote) const;
  bool SameDigests(fileentry& local, KumuloFileItem& remote, std::size_t counter);
  std::optional<std::wstring> LocalDigests(const fileentry& entry);
  std::optional<std::wstring> RemoteDigests(const KumuloFileItem& item);

  KumuloAPI& api_;
  const param::paramdata& param_;
  const HashFilter::Hash hash_;
  const std::size_t total_;
  platform::DirectoryHandles handles_;  // the local files' directories, kept open between files
};
