/*
 * Runs the local search over temporary trees and checks which entries it selects, what it writes
 * to the error stream and how it copes with links, great depth and bad patterns. The cases enter
 * at three levels: LocalSide::Search with a parameter block, SearchSrcfiles with a ready base and
 * pattern, and FindFiles on one open directory. Siblings come in the file system's order, so
 * results are mostly compared as sets or maps. A search writes to the block it is given, so each
 * search gets a new one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "diff/hash/file_hash.h"
#include "diff/local/find_files.h"
#include "diff/local/local_side.h"
#include "diff/local/local_walk.h"
#include "diff/select/target.h"
#include "tests/diff/local/local_param.h"
#include "tests/support/one_shot_digest.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_run.h"

namespace {

// A chain of `levels` directories, each named `name`, below `root`, with a file "f" at the
// bottom: made through directory handles, as no path reaches that deep, and taken apart by moving
// each level up beside `root` before removing it.
class DeepChain {
 public:
  // Each call names one level relative to the handle of the level above, so the length of the
  // whole path never matters; only `root` itself must be short enough for an ordinary call.
  DeepChain(std::string root, std::string name, int levels, const std::string& content)
      : root_(std::move(root)), name_(std::move(name)) {
    mkdir(root_.c_str(), 0700);
    platform::FileDescriptor level(open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels; ++i) {
      mkdirat(level.get(), name_.c_str(), 0700);
      // openat runs before the assignment replaces `level`, so it still works from the parent's
      // handle.
      level = platform::FileDescriptor(
          openat(level.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    const platform::FileDescriptor file(
        openat(level.get(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // This check stands for the whole chain: a level that could not be made or opened leaves no
    // valid handle for the calls after it, and the write at the bottom then fails.
    EXPECT_EQ(write(file.get(), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
  }
  // With root/dd/dd/dd, the second dd becomes root/up0 and the emptied root/dd is removed, then
  // root/up0/dd becomes root/up1, and so on. The rename fails at the bottom level, which holds
  // only "f", and that ends the loop. The bottom level and the root remain, now at a short path.
  ~DeepChain() {
    std::string level = root_ + "/" + name_;
    for (int i = 0;; ++i) {
      const std::string up = root_ + "/up" + std::to_string(i);
      if (rename((level + "/" + name_).c_str(), up.c_str()) != 0) break;
      // rmdir takes only an empty directory, so the level below has to be moved out first.
      rmdir(level.c_str());
      level = up;
    }
  }

 private:
  std::string root_;
  std::string name_;
};

// A small tree: data/{a.txt, E.TXT, x.txt, sub/{b.txt, x.txt, deeper/x.txt}, other/a.txt}.
void BuildData(const TempTree& tree) {
  // x.txt stands at three depths and a.txt in two directories, so a result shows how far a search
  // went; E.TXT is there for the letter case.
  tree.File("data/a.txt", "aaaa");
  tree.File("data/E.TXT", "e");
  tree.File("data/x.txt", "x");
  tree.File("data/sub/b.txt", "bb");
  tree.File("data/sub/x.txt", "xx");
  tree.File("data/sub/deeper/x.txt", "xxx");
  tree.File("data/other/a.txt", "a2");
}

// The multiset leaves the order of siblings out of the comparison but still shows an entry that is
// reported twice.
struct SearchOutcome {
  std::multiset<std::wstring> relativepaths;
  std::string stderr_text;
};

// The block is taken by reference because the search changes it, for example by turning recursion
// on.
std::vector<Entry> Entries(param::paramdata& param) {
  kumulo_test::TestRun test;
  return LocalSide(test.run).Search(param);
}

// The error stream is read after the search has returned, so the text includes the closing count.
SearchOutcome Search(param::paramdata& param) {
  kumulo_test::TestRun test;
  SearchOutcome outcome;
  for (const Entry& entry : LocalSide(test.run).Search(param)) {
    outcome.relativepaths.insert(entry.listname);
  }
  outcome.stderr_text = test.Err();
  return outcome;
}

TEST(LocalSearch, TargetsTranslatedToLinuxPaths) {
  TempTree tree;
  BuildData(tree);
  using Set = std::multiset<std::wstring>;
  const struct {
    std::string target;
    bool recursion;
    Set expected;
  } cases[] = {
      // A directory's own entries; directories end with a backslash.
      {"data/", false, {L"a.txt", L"E.TXT", L"x.txt", L"sub\\", L"other\\"}},
      // The directory entry data\ is found in its parent but differs from "data".
      {"data", false, {}},
      // The wildcard crosses directories; the enumeration ignores case but the match does not.
      {"data/*.txt",
       true,
       {L"a.txt", L"x.txt", L"sub\\b.txt", L"sub\\x.txt", L"sub\\deeper\\x.txt", L"other\\a.txt"}},
      // A plain name matches the relative path whole.
      {"data/x.txt", true, {L"x.txt"}},
      // A wildcard directory turns recursion on and enumerates everything below the base.
      {"data/s*/x.txt", false, {L"sub\\x.txt", L"sub\\deeper\\x.txt"}},
      {"data/*/", false, {L"sub\\", L"other\\", L"sub\\deeper\\"}},
      {"data/nothing*", true, {}},
  };
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(tree.Path(c.target), c.recursion);
    EXPECT_EQ(Search(param).relativepaths, c.expected) << c.target;
  }
}

// The target is echoed without its base and with backslashes. Recursion was passed as false but is
// echoed as 1, since the directory part holds a wildcard, and the caller's block keeps the new
// value. The two matches are sub\x.txt and sub\deeper\x.txt.
TEST(LocalSearch, EchoesTargetRecursionBaseAndCount) {
  TempTree tree;
  BuildData(tree);
  param::paramdata param = LocalParam(tree.Path("data/s*/x.txt"), false);
  const SearchOutcome outcome = Search(param);
  EXPECT_EQ(outcome.stderr_text, "target s*\\x.txt\nrecursion 1\n...loading " +
                                     WideChartoUTF8(tree.SystemPath("data/")) +
                                     "\nlocal match 2\n");
  EXPECT_TRUE(param.local.recursion);
}

// A target that names a directory without the trailing separator matches only that name; the run
// says how to list what it holds, once, and only for such a target.
TEST(LocalSearch, ATargetThatNamesADirectoryGetsANote) {
  TempTree tree;
  BuildData(tree);
  // The note quotes the target as it was given: for "sub" with a separate base it says "sub", not
  // the joined path.
  const auto note = [](const std::wstring& target) {
    return "note: " + WideChartoUTF8(target) +
           " is a directory; end it with / to list what it holds\n";
  };
  const struct {
    std::wstring target;
    bool recursion, regex;
    std::wstring base;
    bool noted;
  } cases[] = {
      {tree.Path("data/sub"), false, false, L"", true},
      {tree.Path("data/sub"), true, false, L"", true},
      {L"sub", true, false, tree.Path("data/"), true},
      {tree.Path("data/sub/"), false, false, L"", false},
      {tree.Path("data/su*"), false, false, L"", false},
      {tree.Path("data/sub"), false, true, L"", false},
      {tree.Path("data/a.txt"), false, false, L"", false},
      {tree.Path("data/nothing"), false, false, L"", false},
  };
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(c.target, c.recursion);
    param.local.regex = c.regex;
    param.local.base = c.base;
    // With the chatter off the error stream holds the note alone, so the whole text can be
    // compared and a second note would fail the case.
    param.quiet = true;
    kumulo_test::TestRun test;
    test.run.console.SetQuiet(true);  // the note is no chatter
    LocalSide(test.run).Search(param);
    EXPECT_EQ(test.Err(), c.noted ? note(c.target) : "") << WideChartoUTF8(c.target);
  }
}

// The base directory is not an entry of its own search, so nothing is found even with recursion
// on, and the count line is still printed.
TEST(LocalSearch, EmptyTreeGivesNothingAndTheCountZero) {
  TempTree tree;
  tree.Dir("empty/a/b");
  param::paramdata param = LocalParam(tree.Path("empty/a/b/"), true);
  const SearchOutcome outcome = Search(param);
  EXPECT_TRUE(outcome.relativepaths.empty());
  EXPECT_TRUE(outcome.stderr_text.ends_with("local match 0\n")) << outcome.stderr_text;
}

// The base "data" has no separator at its end, so base and pattern join to "datax.txt", a file
// beside the directory; data/x.txt is not found. The relative path keeps the "data" part, as it is
// counted from the last separator of the base.
TEST(LocalSearch, BaseIsAPlainPrefixOfTheEnumeration) {
  TempTree tree;
  tree.File("datax.txt");
  tree.File("data/x.txt");
  kumulo_test::TestRun test;
  const std::vector<fileentry> found =
      SearchSrcfiles(tree.SystemPath("data"), L"x.txt", false, test.run.console);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].relativepath, L"datax.txt");
  EXPECT_EQ(found[0].absolutepath(), tree.SystemPath("datax.txt"));
  EXPECT_EQ(found[0].diskpath.directory->Path() + found[0].diskpath.name,
            tree.DiskPath("datax.txt"));
}

// Without directories in the list names, files of the same name fall together: a.txt from data and
// other counts 2, x.txt from three depths counts 3. A directory has no bare name to show, so all
// three share the empty one.
TEST(LocalSearch, IgnoringDirectoriesListsBareNames) {
  TempTree tree;
  BuildData(tree);
  param::paramdata param = LocalParam(tree.Path("data/"), true);
  param.local.ignoredir = true;
  std::map<std::wstring, int> listnames;
  for (const Entry& entry : Entries(param)) {
    ++listnames[entry.listname];
    if (entry.isdir) {
      EXPECT_EQ(entry.listname, L"") << entry.name;
    }
  }
  EXPECT_EQ(listnames[L"a.txt"], 2);
  EXPECT_EQ(listnames[L"x.txt"], 3);
  EXPECT_EQ(listnames[L""], 3);  // sub\, other\, sub\deeper\ .
}

TEST(LocalSearch, SizeAndDateFiltersApplyToDirectoriesToo) {
  TempTree tree;
  tree.File("t/old/f.txt", "12345");
  tree.File("t/new/g.txt", "1");
  // The times are set once the files exist, as adding a file to a directory updates the
  // directory's own time.
  tree.SetMtime("t/old", 1'000'000'000);  // 2001-09-09
  tree.SetMtime("t/old/f.txt", 1'600'000'000);
  tree.SetMtime("t/new", 1'600'000'000);  // 2020-09-13
  tree.SetMtime("t/new/g.txt", 1'000'000'000);
  // FILETIME counts 100-nanosecond ticks from 1601, so the 11,644,473,600 seconds between 1601 and
  // 1970 are added to the Unix time of 2010-01-01 before scaling.
  const FILETIME year_2010 = (1'262'304'000ULL + 11'644'473'600ULL) * platform::kTicksPerSecond;
  using Set = std::multiset<std::wstring>;
  const struct {
    const char* label;
    bool sizefilter;
    std::int64_t sizemin, sizemax;
    FILETIME datestart, dateend;
    Set expected;
  } cases[] = {
      {"size 1-", true, 1, 0, 0, 0, {L"old\\f.txt", L"new\\g.txt"}},
      {"size -2", true, 0, 2, 0, 0, {L"old\\", L"new\\", L"new\\g.txt"}},
      {"after 2010", false, 0, 0, year_2010, 0, {L"new\\", L"old\\f.txt"}},
      {"before 2010", false, 0, 0, 0, year_2010, {L"old\\", L"new\\g.txt"}},
  };
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(tree.Path("t/"), true);
    param.sizefilter = c.sizefilter;
    param.sizemin = c.sizemin;
    param.sizemax = c.sizemax;
    // A bound of 0 leaves that side open, so one bound is enough to turn the filter on.
    param.datefilter = c.datestart != 0 || c.dateend != 0;
    param.datestart = c.datestart;
    param.dateend = c.dateend;
    EXPECT_EQ(Search(param).relativepaths, c.expected) << c.label;
  }
}

TEST(LocalSearch, LinksAreFollowedLoopsEndAndOddEntriesArePassedOver) {
  TempTree tree;
  tree.File("l/real/f.txt", "123");
  tree.Link("l/real/loop", "..");           // back to l/: already on the path
  tree.Link("l/alias", "real");             // a second way into real/, not a loop
  tree.Link("l/f-link.txt", "real/f.txt");  // a link to a file is that file
  tree.Link("l/broken", "missing");
  tree.Fifo("l/pipe");
  param::paramdata param = LocalParam(tree.Path("l/"), true);
  std::map<std::wstring, std::int64_t> sizes;
  for (const Entry& entry : Entries(param)) sizes[entry.listname] = entry.size;
  const std::map<std::wstring, std::int64_t> expected = {
      {L"real\\", 0},       {L"real\\f.txt", 3},   {L"real\\loop\\", 0}, {L"alias\\", 0},
      {L"alias\\f.txt", 3}, {L"alias\\loop\\", 0}, {L"f-link.txt", 3},
  };
  EXPECT_EQ(sizes, expected);
}

// 2,000 levels of "dd": twice as deep as the longest path the system takes in one call, walked
// and read on a stack of 1 MiB.
TEST(LocalSearchDeathTest, TreeDeeperThanThePathLimitIsWalkedWholeOnASmallStack) {
  TempTree tree;
  // Declared after `tree`, so the chain is taken apart before the tree is destroyed.
  const DeepChain chain(tree.DiskPath("deep"), "dd", 2000, "bottom");
  const auto walk_and_read = [&tree] {
    // EXPECT_EXIT runs this in a child process, so the lowered limit does not reach the other
    // tests.
    const rlimit stack{1 << 20, 1 << 20};
    setrlimit(RLIMIT_STACK, &stack);
    bool whole = false;
    {
      // The inner block ends before _Exit, which runs no destructors, so releasing the entries and
      // handles is also tried on the small stack.
      kumulo_test::TestRun test;
      const std::vector<fileentry> found =
          SearchSrcfiles(tree.SystemPath("deep/"), L"*", true, test.run.console);
      platform::DirectoryHandles handles;
      // 2,000 directories and one file make 2,001 entries, and the file at the bottom comes last.
      // The levels alone add 6,000 characters to its path, more than PATH_MAX, so the hash shows
      // that the file can be read where its path cannot be opened in one call.
      whole = found.size() == 2001 && found.back().name == L"f" &&
              found.back().absolutepath().size() > PATH_MAX &&
              FileHash(found.back(), HashFilter::MD5, handles, test.run) ==
                  UTF8toWideChar("\nMD5:" + OneShotDigest("MD5", "bottom") + "\n");
    }
    std::fflush(stderr);
    std::_Exit(whole ? 0 : 1);
  };
  EXPECT_EXIT(walk_and_read(), testing::ExitedWithCode(0), "");
}

// The group in "(" is never closed. The error must come before the tree is walked, so no count
// line may appear.
TEST(LocalSearch, InvalidRegularExpressionStopsBeforeTheWalk) {
  TempTree tree;
  BuildData(tree);
  param::paramdata param = LocalParam(L"(", true);
  param.local.base = tree.Path("data/");
  param.local.regex = true;
  kumulo_test::TestRun test;
  EXPECT_THROW(LocalSide(test.run).Search(param), InvalidTargetError);
  EXPECT_EQ(test.Err().find("local match"), std::string::npos);
}

TEST(SearchSrcfiles, SubdirectoriesOfEachDirectoryComeTogetherBeforeTheirSubtrees) {
  TempTree tree;
  for (const char* dir : {"w/P/X/deep", "w/P/Y", "w/Q/Z", "w/R"}) tree.Dir(dir);
  kumulo_test::TestRun test;
  std::vector<std::wstring> order;
  for (const fileentry& entry :
       SearchSrcfiles(tree.SystemPath("w/"), L"*", true, test.run.console)) {
    order.push_back(entry.relativepath);
  }
  // Stops here on a wrong count, because a name missing from `order` would only get the position 7
  // below and blur the comparison.
  ASSERT_EQ(order.size(), 7u);
  // Siblings come in the file system's order; rebuild the walk from that order and compare.
  const auto position = [&order](const std::wstring& dir) {
    return std::find(order.begin(), order.end(), dir) - order.begin();
  };
  const auto children = [&](const std::wstring& parent, std::vector<std::wstring> names) {
    // Siblings are sorted by where the walk put them, so the test fixes how directories are
    // grouped and not which sibling comes first.
    std::sort(names.begin(), names.end(), [&](const std::wstring& a, const std::wstring& b) {
      return position(parent + a) < position(parent + b);
    });
    for (std::wstring& name : names) name = parent + name;
    return names;
  };
  // Each directory's entries in the order the walk reaches the directories: the base, P, Q, R
  // (its subdirectories together), then P's subdirectories (P\X holds deep), then Q's.
  std::vector<std::wstring> expected = children(L"", {L"P\\", L"Q\\", L"R\\"});
  // Loops over a copy, since the inserts below may move the elements of `expected`.
  for (const std::wstring& dir : std::vector<std::wstring>(expected)) {
    const std::vector<std::wstring> below = dir == L"P\\"   ? children(dir, {L"X\\", L"Y\\"})
                                            : dir == L"Q\\" ? children(dir, {L"Z\\"})
                                                            : std::vector<std::wstring>{};
    expected.insert(expected.end(), below.begin(), below.end());
  }
  expected.push_back(L"P\\X\\deep\\");
  EXPECT_EQ(order, expected);
}

// The names that FindFiles reports for `search` in the directory `directory` of the tree.
std::set<std::wstring> NamesFound(const TempTree& tree, const std::string& directory,
                                  const DirectorySearch& search) {
  platform::DirectoryHandles handles;
  const int handle = handles.Open(platform::DiskDirectory::Root(tree.DiskPath(directory), {}));
  std::vector<FoundFile> found;
  // A result of 0 means that the directory was read without an error.
  EXPECT_EQ(FindFiles(handle, search, found), 0) << directory;
  std::set<std::wstring> names;
  // The mark " (dir)" shows an entry that came through the directory pattern alone and does not
  // match the file pattern.
  for (const FoundFile& file : found) names.insert(file.name + (file.matches ? L"" : L" (dir)"));
  return names;
}

// Letter case is ignored beyond ASCII too, as äRGER.* finds Ärger.txt. The ? takes exactly one
// character, so ?.* leaves that file out. A directory that fits the file pattern is an ordinary
// match; with *.dat, sub comes only if the directory pattern fits it, as * does and x* does not.
TEST(FindFiles, PatternIgnoresLetterCaseAndDirectoriesMayBeAskedForApart) {
  TempTree tree;
  tree.File("c/x.txt");
  tree.File("c/X.TXT");
  tree.File("c/\xC3\x84rger.txt");  // Ärger.txt
  tree.File("c/y.dat");
  tree.Dir("c/sub");
  using Set = std::set<std::wstring>;
  const struct {
    DirectorySearch search;
    Set names;
  } cases[] = {
      {{L"x.txt", L""}, {L"x.txt", L"X.TXT"}},
      {{L"*.TXT", L""}, {L"x.txt", L"X.TXT", L"Ärger.txt"}},
      {{L"äRGER.*", L""}, {L"Ärger.txt"}},
      {{L"?.*", L""}, {L"x.txt", L"X.TXT", L"y.dat"}},
      {{L"*", L""}, {L"x.txt", L"X.TXT", L"Ärger.txt", L"y.dat", L"sub"}},
      {{L"*.dat", L"*"}, {L"y.dat", L"sub (dir)"}},
      {{L"*.dat", L"x*"}, {L"y.dat"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NamesFound(tree, "c/", c.search), c.names) << c.search.pattern;
}

TEST(FindFiles, ReportsSizesAndLastWriteTimesTo100Nanoseconds) {
  TempTree tree;
  tree.File("t/f.bin", std::string(5000, 'x'));
  tree.Dir("t/sub");
  // 123,456,789 nanoseconds are 1,234,567 whole ticks, and the last 89 are dropped; the 99
  // nanoseconds of t/sub make no tick at all.
  tree.SetMtime("t/f.bin", 1'262'304'000, 123'456'789);
  tree.SetMtime("t/sub", 1'262'304'000, 99);
  const FILETIME whole = (1'262'304'000ULL + 11'644'473'600ULL) * platform::kTicksPerSecond;
  platform::DirectoryHandles handles;
  std::vector<FoundFile> found;
  FindFiles(handles.Open(platform::DiskDirectory::Root(tree.DiskPath("t/"), {})), {L"*", L""},
            found);
  std::map<std::wstring, std::pair<std::int64_t, FILETIME>> sizes_and_times;
  for (const FoundFile& entry : found) sizes_and_times[entry.name] = {entry.size, entry.mtime};
  const std::map<std::wstring, std::pair<std::int64_t, FILETIME>> expected = {
      {L"f.bin", {5000, whole + 1'234'567}}, {L"sub", {0, whole}}};
  EXPECT_EQ(sizes_and_times, expected);
}

}  // namespace
