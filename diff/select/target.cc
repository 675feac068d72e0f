/*
 * Splits a typed target into a starting path and a pattern, and matches paths against such a
 * pattern. SplitTarget settles the separators first, then picks the split point by whether a base
 * was given or a wildcard stands before a backslash. TargetMatcher sorts its target into one kind
 * at construction, so Matches merely dispatches on it. CheckFilePathMatch does both steps for a
 * single path and compiles an expression anew on each call.
 */
#include "diff/select/target.h"

#include <algorithm>

#include "api/client.h"
#include "diff/select/wildcard.h"

namespace {

// A wildcard followed somewhere later by a backslash.
bool HasWildcardDirectory(const std::wstring& target) {
  const size_t wildcard = target.find_first_of(L"*?");
  return wildcard != std::wstring::npos && target.find(L'\\', wildcard) != std::wstring::npos;
}

std::wstring SlashesToBackslashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// RegularExpressionError and InvalidTargetError are siblings, so without this translation a
// handler for InvalidTargetError, such as the one in PrintModeLines, would miss a bad pattern.
RegularExpression Compile(const std::wstring& target) {
  try {
    return RegularExpression(target);
  } catch (const RegularExpressionError& error) {
    throw InvalidTargetError("invalid regular expression: " + WideChartoUTF8(target) + ": " +
                             error.what());
  }
}

}  // namespace

TargetSplit SplitTarget(const param::search_param& side) {
  const std::wstring target = side.regex ? side.target : SlashesToBackslashes(side.target);
  TargetSplit split{L"", target, HasWildcardDirectory(target), !side.base.empty()};
  if (split.base_given) {
    split.basepath = SlashesToBackslashes(side.base);
  } else if (split.wildcard_directory) {
    // The first component after a backslash that holds a wildcard starts the remaining target.
    split.basepath = target;
    for (size_t slash = target.find(L'\\'); slash != std::wstring::npos;) {
      const size_t next = target.find(L'\\', slash + 1);
      const size_t length = next == std::wstring::npos ? std::wstring::npos : next - slash - 1;
      if (HasWildcard(std::wstring_view(target).substr(slash + 1, length))) {
        split.basepath = target.substr(0, slash + 1);
        split.target = target.substr(slash + 1);
        break;
      }
      slash = next;
    }
  } else {
    const size_t last = target.rfind(L'\\');
    if (last != std::wstring::npos) {
      split.basepath = target.substr(0, last + 1);
      split.target = target.substr(last + 1);
    }
    if (split.target.empty()) split.target = L"*";
  }
  return split;
}

TargetMatcher::TargetMatcher(const std::wstring& target, bool regular) : target_(target) {
  // The order of these tests matters: back() needs a non-empty string, and the * or ? of an
  // expression must not be taken for a wildcard.
  if (target.empty()) {
    kind_ = Kind::all;
  } else if (regular) {
    kind_ = Kind::expression;
    expression_ = Compile(target);
  } else if (HasWildcard(target)) {
    kind_ = Kind::wildcard;
  } else if (target.back() == L'\\') {
    kind_ = Kind::prefix;
  } else {
    kind_ = Kind::equal;
  }
}

bool TargetMatcher::Matches(std::wstring_view testpath) const {
  switch (kind_) {
    case Kind::all:
      return true;
    case Kind::expression:
      return expression_->Search(testpath);
    case Kind::wildcard:
      return WildcardMatch(target_, testpath);
    case Kind::prefix:
      return testpath.starts_with(target_);
    case Kind::equal:
      return testpath == target_;
  }
  return false;
}

bool CheckFilePathMatch(const std::wstring& str, const std::wstring& testpath, bool regular) {
  try {
    return TargetMatcher(str, regular).Matches(testpath);
  } catch (const std::runtime_error&) {  // InvalidTargetError, RegularExpressionError
    return false;
  }
}
