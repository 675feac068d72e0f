/*
 * Splits a search target into a starting path and a pattern, and decides whether a path satisfies
 * a pattern. TargetMatcher settles on one way of matching when it is constructed, compiling an
 * expression if that way needs one, and Matches only follows that choice. CheckFilePathMatch
 * builds a matcher for a single test and turns a failed compilation into no match.
 */
#include "diff/target.h"

#include <algorithm>

#include "api/client.h"

namespace {

bool IsWildcard(wchar_t c) { return c == L'*' || c == L'?'; }

bool HasWildcard(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), IsWildcard);
}

// A wildcard followed somewhere later by a backslash.
bool HasWildcardDirectory(const std::wstring& target) {
  const size_t wildcard = target.find_first_of(L"*?");
  return wildcard != std::wstring::npos && target.find(L'\\', wildcard) != std::wstring::npos;
}

std::wstring SlashesToBackslashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again: one backslash becomes two and the loop moves on.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The anchored regular expression that a wildcard target stands for.
std::wstring WildcardToExpression(std::wstring text) {
  // The order matters: the backslash comes first, or those added by later rows would be doubled,
  // and "." comes before "?" and "*", whose replacements contain dots. "a.b*?" becomes
  // "^a\.b.*.$".
  static constexpr std::pair<std::wstring_view, std::wstring_view> kReplacements[] = {
      {L"\\", L"\\\\"}, {L"+", L"\\+"}, {L".", L"\\."}, {L"?", L"."},   {L"*", L".*"},
      {L"{", L"\\{"},   {L"}", L"\\}"}, {L"(", L"\\("}, {L")", L"\\)"}, {L"[", L"\\["},
      {L"]", L"\\]"},   {L"^", L"\\^"}, {L"$", L"\\$"}};
  for (const auto& [from, to] : kReplacements) ReplaceAll(text, from, to);
  return L"^" + text + L"$";
}

// `target` serves the message alone, so the error shows the text as given even when `expression`
// was derived from it.
std::wregex Compile(const std::wstring& expression, const std::wstring& target) {
  try {
    return std::wregex(expression, std::regex_constants::ECMAScript);
  } catch (const std::regex_error& error) {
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
    // For "x\y\a*\b" the component "y" has no wildcard, so the next round looks at "a*" and gives
    // the base "x\y\" and the target "a*\b".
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
    // "src\" leaves nothing after its last backslash, and an empty target has nothing to begin
    // with; both then ask for any name.
    if (split.target.empty()) split.target = L"*";
  }
  return split;
}

// The order of the tests decides: back() needs a non-empty target, "*" in a regular expression is
// no wildcard, and a wildcard target that ends in a backslash must still match whole.
TargetMatcher::TargetMatcher(const std::wstring& target, bool regular) : target_(target) {
  if (target.empty()) {
    kind_ = Kind::all;
  } else if (regular) {
    kind_ = Kind::expression_search;
    expression_ = Compile(target, target);
  } else if (HasWildcard(target)) {
    kind_ = Kind::expression_match;
    expression_ = Compile(WildcardToExpression(target), target);
  } else if (target.back() == L'\\') {
    kind_ = Kind::prefix;
  } else {
    kind_ = Kind::equal;
  }
}

bool TargetMatcher::Matches(const std::wstring& testpath) const {
  switch (kind_) {
    case Kind::all:
      return true;
    case Kind::expression_search:
      return std::regex_search(testpath, expression_);
    case Kind::expression_match:
      return std::regex_match(testpath, expression_);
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
  } catch (const InvalidTargetError&) {
    return false;
  }
}
