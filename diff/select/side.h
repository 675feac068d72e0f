// One side of a run, local or remote: its search, and the digests of what it found.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diff/cli/param.h"
#include "diff/hash/hash_kind.h"
#include "diff/select/entry.h"

// The side keeps the records of what its search found, and its entries point into them. The
// run's main thread uses it.
class Side {
 public:
  virtual ~Side() = default;

  // "local" or "remote": how lines about the side name it.
  virtual const char* Label() const = 0;
  // The side's search as `param` says: the "target", "recursion", "...loading" and "<side>
  // match N" lines on standard error (chatter), the note when the target names a directory
  // without its trailing separator (directory_hint.h), and the entries that the target and the
  // filters select, in the order the side found them. Once per side. Throws InvalidTargetError when
  // the side's regular expression does not compile; a remote side throws RemoteSearchError when the
  // tree could not be listed.
  virtual std::vector<Entry> Search(param::paramdata& param) = 0;
  // The files whose digests will be asked for next, in the order they will be (entries of this
  // side's search, no directory): a side may start on them before they are asked for.
  virtual void PlanDigests(const std::vector<const Entry*>& /*files*/, HashFilter::Hash /*kinds*/) {
  }
  // The digest text of the file `entry` (one of this side's): "\n", then for each kind of the
  // mask its label, ":", the hexadecimal digest and "\n". Nothing when it could not be had; the
  // reason is then on standard error and makes the output incomplete.
  virtual std::optional<std::wstring> Digest(const Entry& entry, HashFilter::Hash kinds) = 0;
  // The path of `entry` (one of this side's) below the base with "/" between its parts, where its
  // listname has a backslash: a backslash inside a local name stays one. A local name's bytes
  // that are not UTF-8 keep their code points U+DC80..U+DCFF.
  virtual std::wstring SlashPath(const Entry& entry) const = 0;
};
