// Targets of a search: how a side's target and base split into the path where the search starts
// and the pattern that entries are matched against, and the match itself.
#pragma once

#include <regex>
#include <stdexcept>
#include <string>

#include "diff/param.h"

struct TargetSplit {
  std::wstring basepath;    // where the search starts; ends with a backslash or is empty
  std::wstring target;      // what relative paths are matched against
  bool wildcard_directory;  // a wildcard is followed later by a backslash: search recursively
  bool base_given;          // the side's base was set, so the target was used whole
};

// Splits one side's target and base. A target or base typed with "/" is read with "/" as a
// separator (every "/" becomes a backslash); a regular-expression target is used as typed.
TargetSplit SplitTarget(const param::search_param& side);

// A target that a search compiles once and matches against many paths (case-sensitive): an
// empty target matches everything; a regular expression is searched for anywhere in the path; a
// target with "*" or "?" must match the whole path ("*" crosses backslashes); a target ending in
// a backslash is a prefix; anything else must equal the path.
class TargetMatcher {
 public:
  // Throws InvalidTargetError when the regular expression (the target itself, or the one that a
  // wildcard target becomes) does not compile.
  TargetMatcher(const std::wstring& target, bool regular);

  bool Matches(const std::wstring& testpath) const;

 private:
  enum class Kind { all, expression_search, expression_match, prefix, equal };
  Kind kind_;
  std::wstring target_;
  std::wregex expression_;
};

// A regular expression that the engine rejects; what() is the line to show the user.
class InvalidTargetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One-off match of `testpath` against the target `str`; a target that does not compile matches
// nothing.
bool CheckFilePathMatch(const std::wstring& str, const std::wstring& testpath, bool regular);
