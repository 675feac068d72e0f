/*
 * Matches text against a pattern of * and ? in one loop without recursion, going back only to the
 * latest *. Case folding, when asked for, happens per character in Same.
 */
#include "diff/select/wildcard.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

namespace {

// Without a UTF-8 locale on the machine, ASCII letters still fold.
wchar_t FoldCase(wchar_t c) {
  static const std::locale utf8 = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  static const auto& ctype = std::use_facet<std::ctype<wchar_t>>(utf8);
  return ctype.tolower(c);
}

bool Same(wchar_t a, wchar_t b, LetterCase letters) {
  return a == b || (letters == LetterCase::ignored && FoldCase(a) == FoldCase(b));
}

}  // namespace

bool WildcardMatch(std::wstring_view pattern, std::wstring_view text, LetterCase letters) {
  constexpr std::size_t kNone = std::wstring_view::npos;
  // star is the place of the latest * in the pattern, and resume the text position from which the
  // rest after it was last tried.
  std::size_t p = 0, n = 0, star = kNone, resume = 0;
  while (n < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || Same(pattern[p], text[n], letters))) {
      ++p;
      ++n;
    } else if (star != kNone) {
      // What followed the last "*" did not fit here: let the "*" take one more character.
      p = star + 1;
      // With a*bc on abbc, bc first fails at the second b, so resume moves from 1 to 2 and bc then
      // fits.
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Pattern left over here means the text was too short, as with a? on a.
  return p == pattern.size();
}

bool HasWildcard(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c == L'*' || c == L'?'; });
}
