/*
 * Runs ParseCommandLine over tables of argument lists and compares its result, the fields it fills
 * and the text it writes. ParseAndShow builds an argv, gives the parser a console from a TestRun
 * and reads both output streams back; Parse is the short form for tests that look at the result
 * and fields alone. Cases start from a fresh paramdata, so no field carries over from the case
 * before. The thread limit is the exception, since it is a global and has to be put back by its
 * test.
 */
#include "diff/cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "api/client.h"
#include "diff/cli/help_text.h"
#include "platform/version.h"
#include "tests/support/test_run.h"

namespace {

// An empty result means the arguments were accepted and the run may go on. A number ends the run:
// 0 after help or version, 1 after a refusal.
struct Parsed {
  std::optional<int> result;
  std::string out, err;
};

// Parses the arguments that follow the program name, with what it wrote.
Parsed ParseAndShow(std::vector<std::wstring> args, param::paramdata& p) {
  // The program name takes index 0, so the first argument in a test is the mode word. The
  // insertion has to come before the loop, because it can move the strings whose buffers argv
  // points into.
  args.insert(args.begin(), L"kumulodiff");
  std::vector<wchar_t*> argv;
  for (std::wstring& arg : args) argv.push_back(arg.data());
  kumulo_test::TestRun test;
  Parsed parsed;
  // Unlike the argv of main, this one has no null pointer at its end; the count is what bounds it.
  parsed.result = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p, test.run.console);
  parsed.out = test.Out();
  parsed.err = test.Err();
  return parsed;
}

std::optional<int> Parse(std::vector<std::wstring> args, param::paramdata& p) {
  return ParseAndShow(std::move(args), p).result;
}

// In diff the first free word fills local and the second remote, but a slot already set by a
// switch is passed over: after "/remotetarget r", the word "l" goes to local. A word with no slot
// left gives 1, and so does a mode whose own target is still empty, as in list with just a local
// target.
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
  // The targets are compared for refused lines too, which pins what was filled before the stop:
  // "diff a b c" gives 1 and still leaves a and b.
  for (const auto& c : cases) {
    param::paramdata p;
    EXPECT_EQ(Parse(c.args, p), c.result) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(p.local.target, c.local);
    EXPECT_EQ(p.remote.target, c.remote);
  }
}

TEST(ParseCommandLine, SwitchesSetTheirFields) {
  param::paramdata p;
  // Switch names match in any case. "-rfoo" counts as the recursion switch, as the dash form
  // accepts trailing text, and it sets both sides, while "/Remoted" touches the remote side alone.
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
  // A second /hash adds to the first instead of replacing it: md5 and SHA1 give one bit each, and
  // 32 | 8 is 40.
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
    // The expected result follows from the recursion column: a recognised switch lets the run go
    // on, while "/rfoo" finds the target slot held by "t" and gives 1.
    EXPECT_EQ(result, c.recursion ? std::nullopt : std::optional<int>(1)) << c.arg;
  }
}

TEST(ParseCommandLine, MaxthreadIsClampedAndHandedToTheLibrary) {
  // Values above 100 come down to 100, including 2K, which is read with its suffix. 0 is kept as 0
  // and not raised to a minimum.
  const std::pair<const wchar_t*, int> cases[] = {
      {L"500", 100}, {L"2K", 100}, {L"0", 0}, {L"7", 7}};
  for (const auto& [value, limit] : cases) {
    param::paramdata p;
    Parse({L"local", L"t", L"/maxthread", value}, p);
    EXPECT_EQ(maxdownloadthread, limit) << value;
  }
  // The last case leaves the global limit at 7, which would reach later tests in the same process.
  SetMaxDownloadThread(10);
}

// A trailing /size with no value keeps the earlier 10-20 range and the run goes on. A trailing
// /localtarget behaves differently: it empties the target, as the first table shows.
TEST(ParseCommandLine, ValueSwitchAtTheEndChangesNothing) {
  param::paramdata p;
  ASSERT_EQ(Parse({L"local", L"t", L"/size", L"10-20", L"/size"}, p), std::nullopt);
  EXPECT_TRUE(p.sizefilter);
  EXPECT_EQ(p.sizemax, 20);
}

// A value that the switch cannot read ends the run before anything else, with one line that names
// the switch, the value and what is accepted; the echoes of the switches before it stay.
TEST(ParseCommandLine, AValueThatDoesNotReadEndsTheRunWithALineThatNamesIt) {
  const std::string hash_kinds = " (known: md5, sha1, sha256, sha384, sha512, ripemd160)\n";
  const std::string size_grammar =
      " (accepted: MIN-MAX with byte counts such as 200, 1.5K or 10M; either side may be left "
      "out)\n";
  const std::string date_grammar =
      " (accepted: START-END with local date-times such as 2012/12/31 or 1980/01/01.12:00 that "
      "exist; either side may be left out)\n";
  // In a list such as "md5,SHA-256" the message names the item that failed, not the whole value.
  // "ten-" is refused although the right side may be left out, because the left side is no number.
  // Parsing stops at the first error, so after "/q" the bad /size value goes unreported. With -q
  // the recursion echo disappears but the error line stays.
  const struct {
    std::vector<std::wstring> args;
    std::string err;
  } cases[] = {
      {{L"local", L"t", L"/hash", L"sha3"}, "invalid value for /hash: sha3" + hash_kinds},
      {{L"local", L"t", L"/r", L"-HASH", L"md5,SHA-256"},
       " recursion mode\ninvalid value for /hash: SHA-256" + hash_kinds},
      {{L"local", L"t", L"/size", L"ten"}, "invalid value for /size: ten" + size_grammar},
      {{L"local", L"t", L"/size", L"ten-"}, "invalid value for /size: ten-" + size_grammar},
      {{L"local", L"t", L"/date", L"yesterday-"},
       "invalid value for /date: yesterday-" + date_grammar},
      {{L"local", L"t", L"/date", L"2010/13/01-"},
       "invalid value for /date: 2010/13/01-" + date_grammar},
      {{L"local", L"t", L"/maxthread", L"abc"},
       "invalid value for /maxthread: abc (accepted: a count such as 4 or 20)\n"},
      {{L"local", L"t", L"/q", L"/size", L"1"},  // "/q" is a path, "-q" is quiet
       "illegal argument: /q\n"},
      {{L"diff", L"a", L"b", L"/hahs", L"md5"}, "illegal argument: /hahs\n"},
      {{L"local", L"t", L"-q", L"/r", L"/size", L"1"}, "invalid value for /size: 1" + size_grammar},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    const Parsed parsed = ParseAndShow(c.args, p);
    EXPECT_EQ(parsed.result, 1) << c.err;
    EXPECT_EQ(parsed.err, c.err);
    // An illegal argument is followed by the usage; a value that does not read is not.
    EXPECT_EQ(parsed.out.empty(), !c.err.starts_with("illegal")) << c.err;
  }
}

TEST(ParseCommandLine, QuietSilencesEveryEchoWhereverItStands) {
  // A -q at the end also silences the echo of a /r before it, so echoes cannot be written before
  // the quiet switch has been looked for. That search must skip values: after /localtarget, "-q"
  // is the new target, replaces "t", and quiet stays off.
  const struct {
    std::vector<std::wstring> args;
    std::string err;
  } cases[] = {
      {{L"local", L"t", L"/r"}, " recursion mode\n local list mode \n local target:t\n"},
      {{L"local", L"t", L"/r", L"-q"}, ""},
      {{L"local", L"/quiet", L"t", L"/r", L"/hash", L"md5"}, ""},
      {{L"local", L"t", L"/r", L"-Q"}, ""},
      {{L"local", L"t", L"/r", L"-q", L"/json"}, ""},
      {{L"local", L"t", L"/localtarget", L"-q"},
       " localtarget : -q\n local list mode \n"
       " local target:-q\n"},  // a value, not a switch
  };
  for (const auto& c : cases) {
    param::paramdata p;
    const Parsed parsed = ParseAndShow(c.args, p);
    EXPECT_EQ(parsed.result, std::nullopt) << c.err;
    EXPECT_EQ(parsed.err, c.err);
    // This holds because the accepted cases that are not quiet all echo at least the mode and the
    // target.
    EXPECT_EQ(p.quiet, c.err.empty());
  }
}

TEST(ParseCommandLine, OutputSwitchesThatDoNotGoTogetherAreRefused) {
  // Refusals are written even under -q. /sum needs a single digest name, so both no /hash and
  // "md5,sha1" fail, and it needs a single tree, so diff fails even with one digest. /json alone
  // is fine with one tree or two.
  const struct {
    std::vector<std::wstring> args;
    std::optional<int> result;
    std::string err;
  } cases[] = {
      {{L"local", L"t", L"/hash", L"sha256", L"/sum", L"-q"}, std::nullopt, ""},
      {{L"list", L"t", L"/hash", L"md5", L"/sum", L"-q"}, std::nullopt, ""},
      {{L"local", L"t", L"/json", L"-q"}, std::nullopt, ""},
      {{L"diff", L"a", L"b", L"/json", L"-q"}, std::nullopt, ""},
      {{L"local", L"t", L"/sum", L"-q"}, 1, "/sum needs /hash with exactly one digest name\n"},
      {{L"local", L"t", L"/hash", L"md5,sha1", L"/sum", L"-q"},
       1,
       "/sum needs /hash with exactly one digest name\n"},
      {{L"diff", L"a", L"b", L"/hash", L"md5", L"/sum", L"-q"},
       1,
       "/sum lists the digests of one tree: use it with local or list\n"},
      {{L"local", L"t", L"/hash", L"md5", L"/sum", L"/json", L"-q"},
       1,
       "/sum and /json cannot be combined\n"},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    const Parsed parsed = ParseAndShow(c.args, p);
    EXPECT_EQ(parsed.result, c.result) << c.err;
    EXPECT_EQ(parsed.err, c.err);
    // These refusals print no usage, unlike an illegal argument.
    EXPECT_EQ(parsed.out, "");
  }
}

// The first argument alone asks for the help page or the version; after a mode word the same
// words keep their old meaning (--help the mode's usage, -h nothing, help a target).
TEST(ParseCommandLine, HelpAndVersionAnswerTheFirstArgument) {
  // Built from the product constants, so a version change needs no edit here.
  const std::string version = "kumulodiff " + std::to_string(platform::kProductVersion.major) +
                              "." + std::to_string(platform::kProductVersion.minor) + "." +
                              std::to_string(platform::kProductVersion.patch) + "." +
                              std::to_string(platform::kProductVersion.build) + "\n";
  const struct {
    std::vector<std::wstring> args;
    std::optional<int> result;
    std::string out;  // "help": the help page
  } cases[] = {
      {{L"--help"}, 0, "help"},
      {{L"-h"}, 0, "help"},
      {{L"help"}, 0, "help"},
      {{L"HELP", L"diff"}, 0, "help"},
      {{L"--version"}, 0, version},
      {{L"local", L"t", L"-h"}, std::nullopt, ""},
      {{L"local", L"help"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    param::paramdata p;
    const Parsed parsed = ParseAndShow(c.args, p);
    EXPECT_EQ(parsed.result, c.result) << c.args[0];
    // "help" stands for the whole help page, which must go to standard output with nothing on
    // standard error. An empty entry leaves the output unchecked, so for "local t -h" and "local
    // help" the result alone is compared.
    if (c.out == "help") {
      EXPECT_EQ(parsed.out, kHelpText);
      EXPECT_EQ(parsed.err, "");
    } else if (!c.out.empty()) {
      EXPECT_EQ(parsed.out, c.out);
    }
  }
}

}  // namespace
