// The remote search over a store in memory: how the target splits, which items it keeps and under
// which names, the filters, and how it fails.
#include "diff/remote/remote_side.h"

#include <gtest/gtest.h>

#include "diff/select/target.h"
#include "tests/diff/remote/memory_account.h"
#include "tests/support/tz_scope.h"

namespace {

using Names = std::vector<std::wstring>;

// FILETIME counts steps of 100 nanoseconds from 1601-01-01 UTC, so a day is 86400 * 10000000 =
// 864000000000 of them.
constexpr FILETIME k20140115 = 130342176000000000;  // 2014-01-15 00:00 UTC
constexpr FILETIME kOneDay = 864000000000;

param::paramdata RemoteParam(std::wstring target, bool recursion = false) {
  param::paramdata param;
  param.mode = param::list;
  param.remote.target = std::move(target);
  param.remote.recursion = recursion;
  return param;
}

struct Search {
  Names listnames;
  std::string err;
};

class RemoteSearchTest : public MemoryAccount {
 protected:
  // Builds a new RemoteSide for each search, so no state of that object carries over from one
  // search to the next.
  std::vector<Entry> Entries(param::paramdata param) {
    return RemoteSide(*store, test_run->run).Search(param);
  }

  Search Run(param::paramdata param) {
    Search search;
    for (const Entry& entry : Entries(param)) search.listnames.push_back(entry.listname);
    // Read after the search, since the target echo and the match count are written while it runs.
    search.err = test_run->Err();
    return search;
  }
};

TEST_F(RemoteSearchTest, TargetsSplitIntoBaseAndPatternAndNameWhatTheyKeep) {
  const Names docs = {L"B.txt", L"a.txt", L"a1\\", L"sub\\", L"zz\\"};
  const struct {
    std::wstring target;
    bool recursion;
    std::string echo;
    Names listnames;
  } cases[] = {
      {L"\\docs\\*.txt",
       false,
       "target *.txt\nrecursion 0\n...loading \\docs\\\n",
       {L"B.txt", L"a.txt"}},
      {L"\\docs\\", false, "target *\nrecursion 0\n...loading \\docs\\\n", docs},
      {L"/docs/", false, "target *\nrecursion 0\n...loading \\docs\\\n", docs},
      {L"docs/", false, "target *\nrecursion 0\n...loading \\docs\\\n", docs},
      {L"/Kumulo Vault Store/docs/", false,
       "target *\nrecursion 0\n...loading \\Kumulo Vault Store\\docs\\\n", docs},
      {L"top.txt", false, "target top.txt\nrecursion 0\n...loading \\\n", {L"top.txt"}},
      {L"\\docs\\a*\\x.txt",
       false,
       "target a*\\x.txt\nrecursion 1\n...loading \\docs\\\n",
       {L"a1\\x.txt"}},
      {L"//",
       false,
       "target *\nrecursion 0\n...loading \\\\\n",
       {L"Archive\\", L"Kumulo Vault Store\\", L"Loose\\", L"Photos\\"}},
      {L"//Loose/", true, "target *\nrecursion 1\n...loading \\\\Loose\\\n", {L"l.txt"}},
      {L"/Photos/",
       true,
       "target *\nrecursion 1\n...loading \\Photos\\\n",
       {L"2014\\", L"2014\\p.jpg"}},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(WideChartoUTF8(c.target));
    const Search search = Run(RemoteParam(c.target, c.recursion));
    EXPECT_EQ(search.listnames, c.listnames);
    EXPECT_EQ(search.err, c.echo + "remote match " + std::to_string(c.listnames.size()) + "\n");
  }
}

// A target that names a folder without the trailing separator lists the folder's own name; the
// run says how to list what it holds, once, and only for such a target.
TEST_F(RemoteSearchTest, ATargetThatNamesAFolderGetsANote) {
  const struct {
    std::wstring target;
    bool recursion, regex;
    bool noted;
  } cases[] = {
      {L"/docs", false, false, true},        {L"\\docs\\a1", true, false, true},
      {L"//Photos", false, false, true},     {L"/docs/", false, false, false},
      {L"/do*", false, false, false},        {L"/docs", false, true, false},
      {L"/docs/a.txt", false, false, false}, {L"/nothing", false, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // Quiet also drops the target echo and the match count, so the error output is either the note
    // alone or empty.
    test_run->run.console.SetQuiet(true);  // the note is no chatter
    param::paramdata param = RemoteParam(c.target, c.recursion);
    param.remote.regex = c.regex;
    const Search search = Run(param);
    EXPECT_EQ(search.err, c.noted ? "note: " + WideChartoUTF8(c.target) +
                                        " is a directory; end it with / to list what it holds\n"
                                  : "")
        << WideChartoUTF8(c.target);
  }
}

TEST_F(RemoteSearchTest, AWildcardDirectoryFetchesTheSubtreeInOneListing) {
  // The base is found one level at a time, first the root and then the Vault Store. From docs down
  // a single recursive listing is enough, so a1 is not listed on its own.
  Run(RemoteParam(L"\\docs\\a*\\x.txt"));
  EXPECT_EQ(store->listings(),
            (std::vector<std::string>{Listing(""), Listing("Kumulo Vault Store"),
                                      Listing("Kumulo Vault Store/docs", true)}));
}

TEST_F(RemoteSearchTest, RegularExpressionsSplitAtBackslashesUnlessTheBaseIsGiven) {
  param::paramdata split = RemoteParam(L"\\docs\\.*\\.txt");
  split.remote.regex = true;
  EXPECT_EQ(Run(split).listnames,
            (Names{L"B.txt", L"a.txt", L"a1\\x.txt", L"a1\\y.txt", L"zz\\x.txt"}));
  SetUp();
  // With a base given, the whole target is the expression. Its doubled backslash matches one
  // separator, and it need not cover the whole name: a1\x.txt matches although the expression
  // stops at x.
  param::paramdata whole = RemoteParam(L"a1\\\\x", true);
  whole.remote.regex = true;
  whole.remote.base = L"/docs/";
  const Search search = Run(whole);
  EXPECT_EQ(search.listnames, Names{L"a1\\x.txt"});
  EXPECT_TRUE(search.err.starts_with("target a1\\\\x\nrecursion 1\n...loading \\docs\\\n"));
}

TEST_F(RemoteSearchTest, IgnoringDirectoriesNamesFilesAloneAndFoldersNot) {
  param::paramdata param = RemoteParam(L"\\docs\\", true);
  param.remote.ignoredir = true;
  EXPECT_EQ(Run(param).listnames,
            (Names{L"B.txt", L"a.txt", L"", L"x.txt", L"y.txt", L"", L"", L"x.txt"}));
}

TEST_F(RemoteSearchTest, SizeAndDateFiltersKeepTheirBoundsAndApplyToFolders) {
  // Both bounds are inclusive, and a 0 leaves that side open. A size of 5 to 5 keeps the five
  // bytes of "alpha"; a start one tick after midnight drops a.txt, which is dated exactly
  // midnight. Folders fall out wherever a date bound is set, even with the start left open.
  const struct {
    FILETIME datestart, dateend;    // the date filter is on when either is set
    std::int64_t sizemin, sizemax;  // the size filter is on when either is set
    Names listnames;
  } cases[] = {
      {0, 0, 1, 0, {L"B.txt", L"a.txt"}},  // folders are 0 bytes
      {0, 0, 0, 1, {L"B.txt", L"a1\\", L"sub\\", L"zz\\"}},
      {0, 0, 5, 5, {L"a.txt"}},
      {k20140115, k20140115, 0, 0, {L"a.txt"}},
      {k20140115 + 1, 0, 1, 0, {L"B.txt"}},
      {0, k20140115 + kOneDay, 0, 0, {L"B.txt", L"a.txt"}},
  };
  for (const auto& c : cases) {
    SetUp();
    store->AddFile("Kumulo Vault Store/docs/a.txt", "alpha", kumulo_test::kJan15Ms);
    // 86400000 milliseconds are one day, so B.txt is dated exactly at the end bound of the last
    // row.
    store->AddFile("Kumulo Vault Store/docs/B.txt", "b", kumulo_test::kJan15Ms + 86400000);
    param::paramdata param = RemoteParam(L"\\docs\\");
    param.datefilter = c.datestart != 0 || c.dateend != 0;
    param.datestart = c.datestart;
    param.dateend = c.dateend;
    param.sizefilter = c.sizemin != 0 || c.sizemax != 0;
    param.sizemin = c.sizemin;
    param.sizemax = c.sizemax;
    EXPECT_EQ(Run(param).listnames, c.listnames)
        << c.datestart << "-" << c.dateend << " " << c.sizemin << "-" << c.sizemax;
  }
}

TEST_F(RemoteSearchTest, VerboseItemsCarryTheirSizeAndTimes) {
  // The expected times are midnight in UTC and would read differently under another time zone.
  TzScope utc("UTC");
  store->AddFile("Kumulo Vault Store/docs/a.txt", "alpha", kumulo_test::kJan15Ms);
  param::paramdata param = RemoteParam(L"\\docs\\a.txt");
  param.verbose = true;
  const std::vector<Entry> entries = Entries(param);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(WideChartoUTF8(entries[0].detail),
            "\nSize: 5 (5.00Byte)\nmTime: 2014/01/15_00:00:00.000\ncTime: "
            "2014/01/15_00:00:00.000\nbTime: 2014/01/15_00:00:00.000\n");
}

TEST_F(RemoteSearchTest, ASearchThatCannotBeMadeIsAnErrorAndNotAnEmptyResult) {
  param::paramdata missing = RemoteParam(L"/nope/");
  EXPECT_THROW(Run(missing), RemoteSearchError);
  SetUp();
  // The fault sits on the Vault Store, which has to be listed before docs can be found in it.
  store->FailListing("Kumulo Vault Store", kumulo_test::MemoryStore::ListingFault::Failing());
  EXPECT_THROW(Run(RemoteParam(L"/docs/")), RemoteSearchError);
  SetUp();
  param::paramdata invalid = RemoteParam(L"(");
  invalid.remote.regex = true;
  EXPECT_THROW(Run(invalid), InvalidTargetError);
  // The expression is checked before anything is fetched, so a bad one costs no listing.
  EXPECT_TRUE(store->listings().empty());
}

}  // namespace
