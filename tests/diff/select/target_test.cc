#include "diff/select/target.h"

#include <gtest/gtest.h>

namespace {

param::search_param Side(std::wstring target, std::wstring base = L"", bool regex = false) {
  param::search_param side;
  side.target = std::move(target);
  side.base = std::move(base);
  side.regex = regex;
  return side;
}

TEST(SplitTarget, SplitsIntoBasePathAndRemainingTarget) {
  const struct {
    param::search_param side;
    const wchar_t* basepath;
    const wchar_t* target;
    bool wildcard_directory;
  } cases[] = {
      {Side(L"D:\\data\\b*r\\x.txt"), L"D:\\data\\", L"b*r\\x.txt", true},
      {Side(L"D:\\data\\a*\\*.txt"), L"D:\\data\\", L"a*\\*.txt", true},
      {Side(L"D:\\data\\sub\\*.txt"), L"D:\\data\\sub\\", L"*.txt", false},
      {Side(L"D:\\data\\sub\\x.txt"), L"D:\\data\\sub\\", L"x.txt", false},
      {Side(L"D:\\data\\"), L"D:\\data\\", L"*", false},
      {Side(L"x.txt"), L"", L"x.txt", false},
      {Side(L""), L"", L"*", false},
      // Only the first component holds a wildcard: base and target are both the whole target.
      {Side(L"a*\\x.txt"), L"a*\\x.txt", L"a*\\x.txt", true},
      // A given base is used as it is and the target whole.
      {Side(L"x.txt", L"D:\\data"), L"D:\\data", L"x.txt", false},
      {Side(L"s*\\x.txt", L"D:\\data\\"), L"D:\\data\\", L"s*\\x.txt", true},
      // Paths typed with "/" read "/" as a separator; a regular expression stays as typed.
      {Side(L"/home/u/docs/"), L"\\home\\u\\docs\\", L"*", false},
      {Side(L"//"), L"\\\\", L"*", false},
      {Side(L"a/b", L"/base/"), L"\\base\\", L"a\\b", false},
      {Side(L"^a/b$", L"", true), L"", L"^a/b$", false},
  };
  for (const auto& c : cases) {
    const TargetSplit split = SplitTarget(c.side);
    EXPECT_EQ(split.basepath, c.basepath) << c.side.target;
    EXPECT_EQ(split.target, c.target) << c.side.target;
    EXPECT_EQ(split.wildcard_directory, c.wildcard_directory) << c.side.target;
  }
}

TEST(CheckFilePathMatch, MatchesPlainWildcardPrefixAndRegularTargets) {
  const struct {
    const wchar_t* target;
    const wchar_t* path;
    bool regular;
    bool matches;
  } cases[] = {
      {L"", L"anything\\at\\all", false, true},
      {L"*.txt", L"a.txt", false, true},
      {L"*.txt", L"sub\\b.txt", false, true},
      {L"*.txt", L"A.TXT", false, false},
      {L"*.txt", L"a.txt.bak", false, false},
      {L"*.txt", L"abtxt", false, false},  // the point is literal
      {L"a?c", L"abc", false, true},
      {L"a?c", L"ac", false, false},
      {L"sub\\", L"sub\\x", false, true},
      {L"sub\\", L"subx", false, false},
      {L"x.txt", L"x.txt", false, true},
      {L"x.txt", L"sub\\x.txt", false, false},
      {L"s*\\x.txt", L"sub\\x.txt", false, true},
      {L"(a)+[b]{1}^$*", L"(a)+[b]{1}^$z", false, true},  // specials in wildcards are literal
      {L"a|*", L"a|b", false, true},
      {L"a|*", L"a", false, false},
      // "*" and "?" match any character: line terminators and backslashes in names too.
      {L"*\\g.txt", L"l\nf\\g.txt", false, true},
      {L"l?f*", L"l\rf", false, true},
      {L"*", L"u\u2028v\u2029", false, true},
      {L"?", L"\n", false, true},
      {L"x?y", L"x\\y", false, true},
      {L"a?", L"a\xDCFF", false, true},  // a byte of a name that is not UTF-8
      {L"b.t", L"sub\\abxt.txt", true, true},
      {L"^b", L"abc", true, false},
      {L"[", L"[", true, false},  // does not compile: matches nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckFilePathMatch(c.target, c.path, c.regular), c.matches)
        << c.target << " ~ " << c.path;
  }
}

// Matches that a backtracking matcher takes minutes over; here each is a few thousand steps.
TEST(TargetMatcher, WildcardWorstCasesTakeLinearWork) {
  const std::wstring name(200, L'a');
  EXPECT_FALSE(TargetMatcher(L"*a*a*a*a*.txt", false).Matches(name));
  const std::wstring directory(255, L'a');
  EXPECT_FALSE(TargetMatcher(L"*a*a*a*a*a*a*a*a*b\\*", false).Matches(directory + L"\\x.txt"));
  EXPECT_TRUE(TargetMatcher(L"*a*a*a*a*\\*.txt", false).Matches(directory + L"\\x.txt"));
}

TEST(RegularExpression, FollowsEcmaScriptWherePcre2Can) {
  const struct {
    const wchar_t* pattern;
    std::wstring text;
    bool found;
  } cases[] = {
      {L"^a.b$", L"a\nb", false},  // "." matches no line terminator
      {L"^a.b$", L"a\u2028b", false},
      {L"^a.b$",
       L"a\xDCFF"
       L"b",
       true},                  // an escaped byte is a character like any other
      {L"a$", L"a\n", false},  // "$" only at the very end
      {L"^[^]$", L"\n", true},
      {L"a[]", L"a", false},
      {L"\\u0041\\x42", L"AB", true},
      {L"\\1(a)", L"a", true},     // a group that has not matched yet matches the empty text
      {L"\\d", L"\u0663", false},  // digits are ASCII digits
      {L"(?<n>x)\\k<n>", L"xx", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegularExpression(c.pattern).Search(c.text), c.found) << c.pattern;
  }
}

TEST(RegularExpression, SearchThatReachesItsBoundIsNoAnswer) {
  const RegularExpression expression(L"(a+)+$");
  EXPECT_THROW(expression.Search(std::wstring(60, L'a') + L"!"), RegularExpressionError);
  EXPECT_TRUE(expression.Search(std::wstring(60, L'a')));
  EXPECT_FALSE(CheckFilePathMatch(L"(a+)+$", std::wstring(60, L'a') + L"!", true));
}

TEST(TargetMatcher, DeeplyNestedGroupsAreAnInvalidExpressionNotACrash) {
  const std::wstring nested = std::wstring(20000, L'(') + L"a" + std::wstring(20000, L')');
  try {
    TargetMatcher matcher(nested, true);
    FAIL() << "no error";
  } catch (const InvalidTargetError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("invalid regular expression: ((("))
        << error.what();
  }
}

TEST(TargetMatcher, ExpressionThatDoesNotCompileIsReportedWithTheTarget) {
  try {
    TargetMatcher matcher(L"a(b", true);
    FAIL() << "no error";
  } catch (const InvalidTargetError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("invalid regular expression: a(b: "))
        << error.what();
  }
}

}  // namespace
