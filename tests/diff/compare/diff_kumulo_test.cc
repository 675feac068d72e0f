// The diff mode from the command line on: a small local tree against a folder of an account held
// in memory, both with exactly set times, compared by size, time and digests.
#include "diff/compare/diff_kumulo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "diff/cli/command_line.h"
#include "diff/compare/pair_comparison.h"
#include "tests/diff/remote/memory_account.h"
#include "tests/support/one_shot_digest.h"
#include "tests/support/temp_tree.h"
#include "tests/support/tz_scope.h"

namespace {

constexpr std::time_t kJan15 = 1389744000;  // 2014-01-15 00:00:00 UTC
// In nanoseconds, as timespec takes it; the account's side divides it down to 500 ms.
constexpr long kHalfSecond = 500'000'000;

// A file, or with a trailing "/" a directory, and its last write time.
struct Planted {
  // Relative to the planted root and with "/" between names, although the reports print "\".
  std::string path;
  std::string content = "";
  // The shared default makes two entries equal in time unless a case sets one of them apart.
  std::time_t seconds = kJan15;
  long nanoseconds = 0;
};

// Makes the entries under `root`, then sets their times: making a file changes its directory's.
void Plant(const std::filesystem::path& root, const std::vector<Planted>& entries) {
  // Made even for an empty list, so that the run has a directory to search.
  std::filesystem::create_directories(root);
  for (const Planted& entry : entries) {
    const std::filesystem::path path = root / entry.path;
    // A file may come without an entry for its directory, as "d/e.txt" does. Such a directory is
    // made here but gets no set time, since the second loop only reaches listed entries.
    std::filesystem::create_directories(entry.path.ends_with('/') ? path : path.parent_path());
    if (!entry.path.ends_with('/')) std::ofstream(path, std::ios::binary) << entry.content;
  }
  for (const Planted& entry : entries) {
    // The first element is the access time, the second the write time; both get the same value.
    const timespec times[2] = {{entry.seconds, entry.nanoseconds},
                               {entry.seconds, entry.nanoseconds}};
    utimensat(AT_FDCWD, (root / entry.path).c_str(), times, 0);
  }
}

struct DiffRun {
  int exit_code;
  std::string out;
  std::string err;
};

// Puts the entries into the account's folder `folder`, with their times to the millisecond.
void Plant(kumulo_test::MemoryStore& store, const std::string& folder,
           const std::vector<Planted>& entries) {
  store.AddFolder(folder);
  for (const Planted& entry : entries) {
    // Multiplied in 64 bits: kJan15 gives 1389744000000, and kHalfSecond adds 500 to that.
    // Nanoseconds below a millisecond are cut off.
    const std::int64_t ms = entry.seconds * std::int64_t{1000} + entry.nanoseconds / 1'000'000;
    if (entry.path.ends_with('/')) {
      // The store is given folder names without the trailing "/" that marks a directory here:
      // "sub/" in case1 becomes "<folder>/sub".
      store.AddFolder(folder + "/" + entry.path.substr(0, entry.path.size() - 1), ms);
    } else {
      store.AddFile(folder + "/" + entry.path, entry.content, ms);
    }
  }
}

// Drives the diff mode through its real command line. Tests with a table call SetUp again for each
// row to renew what the base fixture holds, while the local tree and the case counter live in this
// class and carry on. That is why every call of Diff takes a new folder number: files of an
// earlier row must not show up in a later one.
class DiffModeTest : public MemoryAccount {
 protected:
  // Plants `local` in a fresh local tree and `remote` in a fresh folder of the Vault Store, then
  // runs "diff <tree> /<folder>/" with `switches`, as the program does once it is signed in.
  DiffRun Diff(const std::vector<Planted>& local, const std::vector<Planted>& remote,
               std::vector<std::wstring> switches) {
    // Counted up before use, so the first folder is "case1". Tests that plant a fault before
    // calling Diff depend on this to name the folder in advance.
    const std::string folder = "case" + std::to_string(++cases_);
    Plant(tree_.DiskPath(folder), local);
    // The store's own paths begin with the name of the Vault Store; the command line below names
    // the same folder as "/case1/".
    Plant(*store, "Kumulo Vault Store/" + folder, remote);
    std::vector<std::wstring> args = {L"kumulodiff", L"diff", tree_.Path(folder + "/"),
                                      UTF8toWideChar("/" + folder + "/")};
    args.insert(args.end(), switches.begin(), switches.end());
    // These pointers lead into the strings of `args`, so the list must be complete by now: a later
    // insertion could move the strings and leave the pointers dangling.
    std::vector<wchar_t*> argv;
    for (std::wstring& arg : args) argv.push_back(arg.data());
    param::paramdata param;
    DiffRun run;
    // A value means that parsing already ended the run with that exit code; only without one does
    // the comparison start.
    const std::optional<int> ended =
        ParseCommandLine(argv.size(), argv.data(), param, test_run->run.console);
    run.exit_code = ended ? *ended : diffKumulo(test_run->run, *store, param);
    run.out = test_run->Out();
    run.err = test_run->Err();
    return run;
  }

  TempTree tree_;
  int cases_ = 0;
};

// The report lines sort as plain text with the mark in front, which puts the groups in the order
// "( R)", "(++)", "(<>)", "(==)", "(L )". The exit code is 10 when a name is local only, else 11
// when one is remote only, else 12 when a pair differs, else 0. The "same" and "diff" counts
// appear only when they are not zero, and "(++)" pairs count in neither.
TEST_F(DiffModeTest, PairsAreMarkedCountedAndSortedAfterTheSummary) {
  const struct {
    const char* what;
    // Both sides are planted from scratch. In the /d case the local x.txt of "1" gives way to
    // sub/x.txt of "22", whose two bytes then match the remote file's size.
    std::vector<Planted> local, remote;
    std::vector<std::wstring> switches;
    std::string out;
    int exit_code;
    // Remote files fetched for their digests. The default of 0 makes each row without a number
    // also prove that nothing was downloaded.
    std::size_t downloads = 0;
  } cases[] = {
      {"the same size and second",
       {{"a.txt", "0123456789"}},
       {{"a.txt", "0123456789"}},
       {},
       "left  only:0\nright only:0\nall:1\nsame:1\n(==)a.txt\n",
       0},
      {"local milliseconds do not count",
       {{"a.txt", "x", kJan15, kHalfSecond}},
       {{"a.txt", "x", kJan15, 0}},
       {},
       "left  only:0\nright only:0\nall:1\nsame:1\n(==)a.txt\n",
       0},
      {"a remote time with milliseconds equals no local time",
       {{"a.txt", "x", kJan15, kHalfSecond}},
       {{"a.txt", "x", kJan15, kHalfSecond}},
       {},
       "left  only:0\nright only:0\nall:1\ndiff:1\n(<>)a.txt\n",
       12},
      {"sizes and times differ",
       {{"size.txt", "long"}, {"time.txt", "t", kJan15 + 1}},
       {{"size.txt", "short"}, {"time.txt", "t"}},
       {},
       "left  only:0\nright only:0\nall:2\ndiff:2\n(<>)size.txt\n(<>)time.txt\n",
       12},
      {"only the digests tell the content apart",
       {{"c.txt", "abc"}, {"s.txt", "same"}},
       {{"c.txt", "abd"}, {"s.txt", "same"}},
       {L"/hash", L"md5"},
       "left  only:0\nright only:0\nall:2\nsame:1\ndiff:1\n(<>)c.txt\n(==)s.txt\n",
       12,
       2},
      {"without digests the same content is assumed",
       {{"c.txt", "abc"}},
       {{"c.txt", "abd"}},
       {},
       "left  only:0\nright only:0\nall:1\nsame:1\n(==)c.txt\n",
       0},
      {"digests only for pairs that size and time found the same",
       {{"size.txt", "long"}, {"time.txt", "t", kJan15 + 1}},
       {{"size.txt", "short"}, {"time.txt", "t"}},
       {L"/hash", L"md5"},
       "left  only:0\nright only:0\nall:2\ndiff:2\n(<>)size.txt\n(<>)time.txt\n",
       12},
      {"nothing compared when sizes and times are both ignored",
       {{"size.txt", "long"}, {"c.txt", "abc", kJan15 + 1}},
       {{"size.txt", "short"}, {"c.txt", "abd"}},
       {L"/ignoresize", L"/ignoretime"},
       "left  only:0\nright only:0\nall:2\n(++)c.txt\n(++)size.txt\n",
       0},
      {"with sizes and times both ignored the digests are the one test",
       {{"size.txt", "long"}, {"c.txt", "abc", kJan15 + 1}, {"s.txt", "same", kJan15 + 9}},
       {{"size.txt", "short"}, {"c.txt", "abd"}, {"s.txt", "same"}},
       {L"/ignoresize", L"/ignoretime", L"/hash", L"md5"},
       "left  only:0\nright only:0\nall:3\nsame:1\ndiff:2\n(<>)c.txt\n(<>)size.txt\n(==)s.txt\n",
       12,
       3},
      {"unchecked pairs leave the exit code to one-sided names",
       {{"a.txt", "a"}},
       {{"a.txt", "aa"}, {"r.txt", "r"}},
       {L"/ignoresize", L"/ignoretime"},
       "left  only:0\nright only:1\nall:2\n( R)r.txt\n(++)a.txt\n",
       11},
      {"ignored sizes only",
       {{"a.txt", "a"}},
       {{"a.txt", "aa"}},
       {L"/ignoresize"},
       "left  only:0\nright only:0\nall:1\nsame:1\n(==)a.txt\n",
       0},
      {"a local-only name goes before a differing pair",
       {{"l.txt", "l"}, {"d.txt", "long"}},
       {{"d.txt", "short"}},
       {},
       "left  only:1\nright only:0\nall:2\ndiff:1\n(<>)d.txt\n(L )l.txt\n",
       10},
      {"a remote-only name goes before a differing pair",
       {{"d.txt", "long"}},
       {{"d.txt", "short"}, {"r.txt", "r"}},
       {},
       "left  only:0\nright only:1\nall:2\ndiff:1\n( R)r.txt\n(<>)d.txt\n",
       11},
      {"marks group the sorted lines",
       {{"b.txt", "b"}, {"c.txt", "long"}, {"d.txt", "d"}},
       {{"a.txt", "a"}, {"c.txt", "short"}, {"d.txt", "d"}},
       {},
       "left  only:1\nright only:1\nall:4\nsame:1\ndiff:1\n( R)a.txt\n(<>)c.txt\n(==)d.txt\n"
       "(L )b.txt\n",
       10},
      {"letter case makes two names",
       {{"A.txt", "a"}},
       {{"a.txt", "a"}},
       {},
       "left  only:1\nright only:1\nall:2\n( R)a.txt\n(L )A.txt\n",
       10},
      {"directories pair by time, never by size or digest",
       {{"same/"}, {"later/", "", kJan15 + 1}, {"same/x", "x"}, {"later/y", "y"}},
       {{"same/"}, {"later/"}, {"same/x", "x"}, {"later/y", "y"}},
       {L"/r", L"/hash", L"md5"},
       "left  only:0\nright only:0\nall:4\nsame:3\ndiff:1\n(<>)later\\\n(==)later\\y\n"
       "(==)same\\\n(==)same\\x\n",
       12,
       2},
      {"with /d names collapse, the later one wins, directories take no part",
       {{"x.txt", "1"}, {"sub/"}, {"sub/x.txt", "22"}},
       {{"x.txt", "22"}, {"other/"}},
       {L"/r", L"/d"},
       "left  only:0\nright only:0\nall:1\nsame:1\n(==)x.txt\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Renews the store and the captured output, so that the exact text and the download count
    // expected below belong to this row alone.
    SetUp();
    const DiffRun run = Diff(c.local, c.remote, c.switches);
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(run.exit_code, c.exit_code);
    // The report would look the same if a pair already known to differ were hashed too; only this
    // count shows the needless download.
    EXPECT_EQ(store->downloads().size(), c.downloads);
  }
}

// A block has the name, then sizes, times and digests, each part only if that test was made. Local
// milliseconds are gone before printing: the first case plants half a second and still expects
// ".000".
TEST_F(DiffModeTest, VerboseBlocksShowEachTestMadeAndComeBeforeTheSummary) {
  // The blocks print times in the local zone, so the zone is fixed to make the expected text hold
  // on every machine.
  TzScope utc("UTC");
  // Starts with a line feed because a digest text does, which ends the "left  hash" line. A
  // directory has an empty digest text, so its two labels run together as "left  hashright hash".
  const std::string md5 = "\nMD5:" + OneShotDigest("MD5", "abc") + "\n";
  const std::string times =
      "left  time: 2014/01/15_00:00:00.000\nright time: 2014/01/15_00:00:00.000\n";
  // The summary of a run whose single pair is the same.
  const std::string same = "left  only:0\nright only:0\nall:1\nsame:1\n";
  const struct {
    const char* what;
    // One entry for each side; the loop wraps them into lists for Diff.
    Planted local, remote;
    std::vector<std::wstring> switches;
    std::string out;
  } cases[] = {
      {"a file pair hashed",
       {"a.txt", "abc", kJan15, kHalfSecond},
       {"a.txt", "abc"},
       {L"/v", L"/hash", L"md5"},
       "\na.txt\nleft  size: 3\nright size: 3\n" + times + "left  hash" + md5 + "right hash" + md5 +
           same + "(==)a.txt\n"},
      {"a directory pair: no sizes, and no digests to show",
       {"sub/"},
       {"sub/"},
       {L"/v", L"/hash", L"md5"},
       "\nsub\\\n" + times + "left  hashright hash" + same + "(==)sub\\\n"},
      {"a pair of other sizes is not hashed",
       {"a.txt", "abc"},
       {"a.txt", "ab"},
       {L"/v", L"/hash", L"md5"},
       "\na.txt\nleft  size: 3\nright size: 2\n" + times +
           "left  only:0\nright only:0\nall:1\ndiff:1\n(<>)a.txt\n"},
      {"ignored sizes show no size lines",
       {"a.txt", "abc"},
       {"a.txt", "ab"},
       {L"/v", L"/ignoresize"},
       "\na.txt\n" + times + same + "(==)a.txt\n"},
      {"nothing compared, no block",
       {"a.txt", "abc"},
       {"a.txt", "ab"},
       {L"/v", L"/ignoresize", L"/ignoretime"},
       "left  only:0\nright only:0\nall:1\n(++)a.txt\n"},
      {"digests alone: the name and the digests",
       {"a.txt", "abc", kJan15 + 1},
       {"a.txt", "abc"},
       {L"/v", L"/ignoresize", L"/ignoretime", L"/hash", L"md5"},
       "\na.txt\nleft  hash" + md5 + "right hash" + md5 + same + "(==)a.txt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const DiffRun run = Diff({c.local}, {c.remote}, c.switches);
    EXPECT_EQ(run.out, c.out) << run.err;
  }
}

// Faults that leave the comparison incomplete: the exit code is 2, whatever was found, and no
// pair is the same by a test that could not be made.
TEST_F(DiffModeTest, AnIncompleteComparisonEndsWithExitCode2) {
  // In the first case a.txt is equal in size, time and content, yet it is marked as differing
  // because its remote digest is missing. That mark alone would give 12 and the local-only l.txt
  // 10, but 2 outranks both.
  const struct {
    const char* what;
    bool downloads_fail;
    std::vector<std::wstring> switches;
    std::string out;
    // Only a part of standard error. The first one stops at "\case" because the folder's number
    // depends on the row.
    std::string reason;
  } cases[] = {
      {"a download that fails three times",
       true,
       {L"/hash", L"md5"},
       "left  only:1\nright only:0\nall:2\ndiff:1\n(<>)a.txt\n(L )l.txt\n",
       "\ndownload failed. \ncannot hash \\case"},
      {"a listing that fails for good: no report", false, {}, "", "retry...\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The fault has to be in place before Diff runs, and Diff counts up first, so the folder it
    // will use is the current count plus one.
    const std::string folder = "Kumulo Vault Store/case" + std::to_string(cases_ + 1);
    if (c.downloads_fail) {
      store->FailDownload(folder + "/a.txt", kumulo_test::MemoryStore::DownloadFault::Failing());
    } else {
      // Four failures in a row are enough for the listing to be given up, and then not even a
      // summary is printed.
      store->FailListing(folder, kumulo_test::MemoryStore::ListingFault::Failing(4));
    }
    const DiffRun run = Diff({{"a.txt", "a"}, {"l.txt", "l"}}, {{"a.txt", "a"}}, c.switches);
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// Pairs whose remote files end last-queued first, one of them after a failed attempt, keep the
// report, the verbose blocks, the progress lines and the exit code of downloads that end in order.
TEST_F(DiffModeTest, RemoteFilesThatFinishOutOfOrderLeaveTheOutputAsItIs) {
  // Four names exist on both sides; f.txt and g.txt are one-sided and are never hashed. b.txt has
  // the same size and time on both sides and differs only in its digest.
  const std::vector<Planted> local = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"},
                                      {"d/e.txt", "e"}, {"f.txt", "f"}};
  const std::vector<Planted> remote = {{"a.txt", "a"}, {"b.txt", "B"}, {"c.txt", "c"},
                                       {"d/e.txt", "e"}, {"g.txt", "g"}};
  std::vector<DiffRun> runs;
  for (const bool reverse : {false, true}) {
    SetUp();
    // Puts both runs into "case1", so that the fault below hits each of them and no folder name
    // can make their outputs differ.
    cases_ = 0;
    store->FailDownload("Kumulo Vault Store/case1/c.txt",
                        kumulo_test::MemoryStore::DownloadFault::Failing(1));
    store->FinishInReverse(reverse);
    runs.push_back(Diff(local, remote, {L"/r", L"/v", L"/hash", L"md5"}));
    // Four paired files and one more attempt for c.txt, whose first download fails.
    EXPECT_EQ(store->downloads().size(), 5u);
  }
  EXPECT_EQ(runs[0].exit_code, 10);  // f.txt is local only
  EXPECT_EQ(runs[1].exit_code, runs[0].exit_code);
  // Compared with each other rather than with fixed text: the run in queue order is the standard
  // for the reversed one.
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, runs[0].err);
}

// Neither tree is searched when either side's expression cannot compile; the remote one is known
// before the local walk, which may be long.
TEST_F(DiffModeTest, AnExpressionThatDoesNotCompileEndsTheRunBeforeAnySearch) {
  // Gives the local side something to find in the pass where only the remote expression is broken.
  tree_.File("x/a.txt", "a");
  for (const bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    param::paramdata param;
    param.mode = param::diff;
    // "(" is a group that is never closed. Each pass gives it to one side and turns on `regex` for
    // that side only; the other side keeps a usable plain target.
    param.local.target = remote ? tree_.Path("x/") : L"(";
    param.remote.target = remote ? L"(" : L"/docs/";
    param.remote.regex = remote;
    param.local.regex = !remote;
    kumulo_test::TestRun test;
    EXPECT_EQ(diffKumulo(test.run, *store, param), 1);
    EXPECT_EQ(test.Out(), "");
    const std::string err = test.Err();
    EXPECT_NE(err.find("invalid regular expression: (: "), std::string::npos) << err;
    // Holds in both passes, so a broken local expression also ends the run before the account is
    // asked for anything.
    EXPECT_TRUE(store->listings().empty());
  }
}

// A side whose digests are given: what the comparison makes of digests that could not be had.
class GivenDigests final : public Side {
 public:
  GivenDigests(const char* label, std::optional<std::wstring> digest)
      : label_(label), digest_(std::move(digest)) {}
  const char* Label() const override { return label_; }
  // The test hands its entries straight to Compare, so there is nothing to search for.
  std::vector<Entry> Search(param::paramdata&) override { return {}; }
  // The same answer for every entry and kind; std::nullopt stands for a digest that could not be
  // had.
  std::optional<std::wstring> Digest(const Entry&, HashFilter::Hash) override { return digest_; }
  std::wstring SlashPath(const Entry& entry) const override { return entry.listname; }

 private:
  // Not owned: the string must outlive the side, as the literals passed below do.
  const char* label_;
  std::optional<std::wstring> digest_;
};

// Each side's digest alone, and both: a digest that could not be had matches nothing, not even
// another that could not be had.
TEST(PairComparison, ADigestThatCannotBeHadNeverMakesAPairTheSame) {
  const std::wstring md5 = L"\nMD5:0cc175b9c0f1b6a831c399e269772661\n";
  const struct {
    std::optional<std::wstring> local, remote;
    Mark mark;
  } cases[] = {
      {md5, md5, Mark::same},
      {std::nullopt, md5, Mark::differ},
      {md5, std::nullopt, Mark::differ},
      {std::nullopt, std::nullopt, Mark::differ},
  };
  // Sizes are still compared and are equal, so the pair passes that test and the digests alone
  // decide the mark.
  param::paramdata param;
  param.ignoretime = true;
  param.hash = HashFilter::MD5;
  for (const auto& c : cases) {
    GivenDigests local_side("local", c.local), remote_side("remote", c.remote);
    kumulo_test::TestRun test;
    // The total of 1 here and the 1 passed to Compare give the "1/1" of the progress line.
    PairComparison comparison(local_side, remote_side, param, test.run.console, 1);
    Entry local;
    local.listname = local.name = L"a.txt";
    local.size = 1;
    // A copy, so that name and size cannot be what tells the two apart.
    Entry remote = local;
    EXPECT_EQ(comparison.Compare(L"a.txt", local, remote, 1), c.mark);
    // Both lines are expected in every row: the remote digest is still asked for when the local
    // one could not be had.
    EXPECT_EQ(test.Err(), "1/1\n local hash check:a.txt\n remote hash check:a.txt\n");
  }
}

}  // namespace
