#include "diff/cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "api/client.h"
#include "tests/support/test_run.h"

namespace {

// Parses the arguments that follow the program name.
std::optional<int> Parse(std::vector<std::wstring> args, param::paramdata& p) {
  args.insert(args.begin(), L"kumulodiff");
  std::vector<wchar_t*> argv;
  for (std::wstring& arg : args) argv.push_back(arg.data());
  kumulo_test::TestRun test;
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p, test.run.console);
}

TEST(ParseCommandLine, FillsTargetsInTheModesOrder) {
  const struct {
    std::vector<std::wstring> args;
    std::optional<int> result;
    const wchar_t* local;
    const wchar_t* remote;
  } cases[] = {
      {{L"diff", L"a", L"b"}, std::nullopt, L"a", L"b"},
      {{L"diff", L"/remotetarget", L"r", L"l"}, std::nullopt, L"l", L"r"},
      {{L"diff", L"a", L"b", L"c"}, 1, L"a", L"b"},
      {{L"diff", L"a"}, 1, L"a", L""},
      {{L"LIST", L"r"}, std::nullopt, L"", L"r"},
      {{L"local", L"x", L"/localtarget"}, 1, L"", L""},  // erased by the missing value
      {{L"local", L"/data/photos/"}, std::nullopt, L"/data/photos/", L""},
      {{L"local", L"", L"x"}, std::nullopt, L"x", L""},
      {{L"list", L"/localtarget", L"x"}, 1, L"x", L""},
      {{L"local", L"x", L"/?"}, 0, L"x", L""},
      {{L"local", L"x", L"--help"}, 0, L"x", L""},
      {{L"local", L"x", L"/-HELP"}, 0, L"x", L""},
      {{L"local", L"x", L"-?anything"}, 0, L"x", L""},
      {{L"copy", L"x"}, 1, L"", L""},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    EXPECT_EQ(Parse(c.args, p), c.result) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(p.local.target, c.local);
    EXPECT_EQ(p.remote.target, c.remote);
  }
}

TEST(ParseCommandLine, SwitchesSetTheirFields) {
  param::paramdata p;
  ASSERT_EQ(Parse({L"diff", L"l", L"r", L"-rfoo", L"/Remoted", L"-x", L"/v", L"/IgnoreTime",
                   L"/ignoresize", L"/localregex", L"/localbase", L"/b", L"/size", L"1K-2K",
                   L"/hash", L"md5", L"/hash", L"SHA1"},
                  p),
            std::nullopt);
  EXPECT_TRUE(p.local.recursion && p.remote.recursion);
  EXPECT_TRUE(p.remote.ignoredir);
  EXPECT_FALSE(p.local.ignoredir);
  EXPECT_TRUE(p.verbose && p.ignoretime && p.ignoresize && p.local.regex);
  EXPECT_FALSE(p.remote.regex);
  EXPECT_EQ(p.local.base, L"/b");  // a value is taken whatever it looks like
  EXPECT_TRUE(p.sizefilter);
  EXPECT_EQ(p.sizemin, 1024);
  EXPECT_EQ(p.sizemax, 2048);
  EXPECT_EQ(p.hash, 32u | 8u);
}

TEST(ParseCommandLine, SlashArgumentsAreSwitchesOnlyWhenTheyNameOne) {
  const struct {
    std::wstring arg;
    bool recursion;
    const wchar_t* target;
  } cases[] = {
      {L"/r", true, L"t"},
      {L"/R", true, L"t"},
      {L"-rfoo", true, L"t"},
      {L"/rfoo", false, L"t"},  // an absolute path; the slot is taken, so it is illegal
  };
  for (const auto& c : cases) {
    param::paramdata p;
    const std::optional<int> result = Parse({L"local", L"t", c.arg}, p);
    EXPECT_EQ(p.local.recursion, c.recursion) << c.arg;
    EXPECT_EQ(result, c.recursion ? std::nullopt : std::optional<int>(1)) << c.arg;
  }
}

TEST(ParseCommandLine, MaxthreadIsClampedAndHandedToTheLibrary) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"500", 100}, {L"2K", 100}, {L"x", -1}, {L"0", 0}, {L"7", 7}};
  for (const auto& [value, limit] : cases) {
    param::paramdata p;
    Parse({L"local", L"t", L"/maxthread", value}, p);
    EXPECT_EQ(maxdownloadthread, limit) << value;
  }
  SetMaxDownloadThread(10);
}

TEST(ParseCommandLine, ValueSwitchAtTheEndChangesNothing) {
  param::paramdata p;
  ASSERT_EQ(Parse({L"local", L"t", L"/size", L"10-20", L"/size"}, p), std::nullopt);
  EXPECT_TRUE(p.sizefilter);
  EXPECT_EQ(p.sizemax, 20);
}

}  // namespace
