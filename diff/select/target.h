// Targets of a search: how a side's target and base split into the path where the search starts
// and the pattern that entries are matched against, and the match itself.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "diff/cli/param.h"
#include "diff/select/regular_expression.h"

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
// target with "*" or "?" is a wildcard pattern that must match the whole path ("*" and "?" match
// any character, backslashes and line terminators included; every other character is literal);
// a target ending in a backslash is a prefix; anything else must equal the path. The same for
// local and remote paths. One thread at a time.
class TargetMatcher {
 public:
  // Throws InvalidTargetError when the regular expression does not compile.
  TargetMatcher(const std::wstring& target, bool regular);

  // Throws RegularExpressionError when a regular expression's search reaches the bound on its
  // work: the path could be matched neither way.
  bool Matches(std::wstring_view testpath) const;

 private:
  enum class Kind { all, expression, wildcard, prefix, equal };
  Kind kind_;
  std::wstring target_;
  std::optional<RegularExpression> expression_;
};

// A regular expression that the engine rejects; what() is the line to show the user.
class InvalidTargetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One-off match of `testpath` against the target `str`; a target that does not compile, or a
// search that reaches its bound, matches nothing.
bool CheckFilePathMatch(const std::wstring& str, const std::wstring& testpath, bool regular);
