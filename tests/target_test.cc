/*
 * Checks how a typed target is cut into a base path and a remainder, and which paths a target then
 * matches. Two tests walk tables of rows that pair an input with its expected result, so a new
 * case is one more row. The last test covers the error for a regular expression that cannot be
 * compiled.
 */
#include "diff/target.h"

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

// Plain and wildcard targets must cover the whole path, and * crosses separators, so *.txt takes
// sub\b.txt. A target ending in a backslash matches as a prefix, and a regular expression may
// match anywhere: b.t finds bxt inside sub\abxt.txt.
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
      {L"b.t", L"sub\\abxt.txt", true, true},
      {L"^b", L"abc", true, false},
      {L"[", L"[", true, false},  // does not compile: matches nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckFilePathMatch(c.target, c.path, c.regular), c.matches)
        << c.target << " ~ " << c.path;
  }
}

TEST(TargetMatcher, ExpressionThatDoesNotCompileIsReportedWithTheTarget) {
  try {
    TargetMatcher matcher(L"a(b", true);
    // Reached only if the constructor accepts the unclosed group.
    FAIL() << "no error";
  } catch (const InvalidTargetError& error) {
    // Compares the start only, leaving the detail after the target open.
    EXPECT_TRUE(std::string(error.what()).starts_with("invalid regular expression: a(b: "))
        << error.what();
  }
}

}  // namespace
