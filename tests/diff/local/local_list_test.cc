/*
 * Builds small trees on disk, lists or hashes them, and compares the exit code, standard output
 * and standard error with the expected text. The LocalList tests and the first of the OddNames
 * tests go through the complete listing by way of ListLocal, which gives each call a run of its
 * own. The FileHash tests skip the listing: they take entries from EntryOf or from a walk and hash
 * them directly, mostly through HashOf. Much of this is about failures, where what could be read
 * must still be listed and the rest must show in the exit code and in a line on standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "diff/hash/file_hash.h"
#include "diff/hash/hash_filter.h"
#include "diff/local/local_side.h"
#include "diff/local/local_walk.h"
#include "diff/report/list_modes.h"
#include "platform/standard_streams.h"
#include "tests/diff/local/local_param.h"
#include "tests/support/one_shot_digest.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_run.h"
#include "tests/support/tz_scope.h"

namespace {

constexpr std::uint32_t kMd5Sha1 = HashFilter::MD5 | HashFilter::SHA1;

// The exit code is 0 for a complete listing, 1 when the pattern is invalid and nothing is listed,
// and 2 when the output is incomplete.
struct ListingRun {
  int exit_code;
  std::string out;
  std::string err;
};

// A new run for each call keeps the texts of two listings apart, so a test can change a flag in
// the same param and list again.
ListingRun ListLocal(param::paramdata& param) {
  kumulo_test::TestRun test;
  ListingRun run;
  run.exit_code = listLocal(test.run, param);
  run.out = test.Out();
  run.err = test.Err();
  return run;
}

// Unlike the text FileHash returns, this has no line break in front; the tests add the separators
// of the listing themselves.
std::string HashLines(const std::string& content) {
  return "MD5:" + OneShotDigest("MD5", content) + "\nSHA1:" + OneShotDigest("SHA1", content) + "\n";
}

// Capitals come before small letters (B is 0x42, a is 0x61) and U+00E4 comes after them, where the
// collation of a language might put it next to a. A directory's line is a prefix of the lines
// below it and so precedes them.
TEST(LocalList, LinesAreSortedByCodePoint) {
  TempTree tree;
  tree.File("d/b.txt");
  tree.File("d/a.txt");
  tree.File("d/B.txt");
  tree.File("d/\xC3\xA4.txt");  // ä
  tree.File("d/sub/c.txt");
  param::paramdata param = LocalParam(tree.Path("d/"), true);
  const ListingRun run = ListLocal(param);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "B.txt\na.txt\nb.txt\nsub\\\nsub\\c.txt\n\xC3\xA4.txt\n");
}

// Without its directories a file is listed by its bare name, and the entry of sub itself is left
// with an empty one. That empty line sorts before the others, and with verbose its detail follows
// it.
TEST(LocalList, IgnoringDirectoriesGivesDirectoryLinesThatSortFirst) {
  TempTree tree;
  tree.File("d/sub/a.txt");
  tree.File("d/z.txt");
  param::paramdata param = LocalParam(tree.Path("d/"), true);
  param.local.ignoredir = true;
  EXPECT_EQ(ListLocal(param).out, "\na.txt\nz.txt\n");
  param.verbose = true;
  const std::string out = ListLocal(param).out;
  EXPECT_TRUE(out.starts_with("\nSize: 0 (0.00Byte)\nmTime: ")) << out;
}

TEST(LocalList, DigestLinesFollowTheNameAndTheDetail) {
  // The listing shows times in the local zone, so the expected text holds only with the zone
  // fixed.
  TzScope utc("UTC");
  TempTree tree;
  tree.File("d/f.txt", "abc");
  tree.Dir("d/sub");
  tree.SetMtime("d/f.txt", 1'262'304'000);  // 2010-01-01 00:00:00 UTC
  tree.SetMtime("d/sub", 1'262'304'000);
  param::paramdata param = LocalParam(tree.Path("d/"), true);
  param.hash = kMd5Sha1;
  EXPECT_EQ(ListLocal(param).out, "f.txt\n" + HashLines("abc") + "\nsub\\\n");
  // The detail comes between the name and the digests. The directory gets a detail too, but no
  // digest lines.
  param.verbose = true;
  EXPECT_EQ(ListLocal(param).out,
            "f.txt\nSize: 3 (3.00Byte)\nmTime: 2010/01/01_00:00:00.000\n\n" + HashLines("abc") +
                "\nsub\\\nSize: 0 (0.00Byte)\nmTime: 2010/01/01_00:00:00.000\n\n");
}

TEST(LocalList, HashCheckCounterCountsDirectoriesToo) {
  TempTree tree;
  tree.File("d/a.txt", "1");
  tree.File("d/b.txt", "2");
  tree.Dir("d/sub");
  param::paramdata param = LocalParam(tree.Path("d/"), false);
  param.hash = HashFilter::MD5;
  const std::string err = ListLocal(param).err;
  // The total of 3 is two files and one directory. Two different counters must turn up, but not
  // which file got which, so the test doesn't depend on the order of hashing.
  const std::regex check(R"((\d+)/3 hash check:([ab])\.txt\n)");
  std::set<std::string> counters;
  for (std::sregex_iterator it(err.begin(), err.end(), check), end; it != end; ++it) {
    counters.insert((*it)[1]);
  }
  EXPECT_EQ(counters.size(), 2u) << err;
  EXPECT_EQ(err.find("hash check:sub"), std::string::npos);
}

// As root no permission stops a read, so the unreadable file is a link to this process's own
// memory image: it is a regular file to the walk and opens, but reading its first page fails.
TEST(LocalList, UnreadableFileGetsNoDigestLines) {
  TempTree tree;
  tree.File("d/good.txt", "abc");
  tree.Link("d/mem", "/proc/self/mem");
  param::paramdata param = LocalParam(tree.Path("d/"), true);
  param.hash = kMd5Sha1;
  const ListingRun run = ListLocal(param);
  EXPECT_EQ(run.exit_code, 2);  // the output is incomplete
  // The failed file keeps its line without digests, and the file before it is hashed as usual.
  EXPECT_EQ(run.out, "good.txt\n" + HashLines("abc") + "\nmem\n");
  EXPECT_NE(run.err.find("cannot read " + WideChartoUTF8(tree.SystemPath("d/mem")) +
                         ": Input/output error\n"),
            std::string::npos)
      << run.err;
}

TEST(LocalList, InvalidRegularExpressionListsNothingAndFails) {
  TempTree tree;
  tree.File("d/a.txt");
  // The brackets are balanced, so it is the nesting, 20000 deep, that must get this pattern
  // refused, and with an error instead of an exhausted stack.
  const std::wstring nested = std::wstring(20000, L'(') + L"a" + std::wstring(20000, L')');
  for (const std::wstring& target : {std::wstring(L"a("), nested}) {
    param::paramdata param = LocalParam(target, true);
    // With regex set the target is the pattern alone, so the directory to search is given
    // separately.
    param.local.base = tree.Path("d/");
    param.local.regex = true;
    const ListingRun run = ListLocal(param);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    // Two characters of the pattern are enough to compare, "a(" or "((", and the output shown on
    // failure is cut, because the second pattern is 40001 characters long.
    EXPECT_TRUE(run.err.find("invalid regular expression: " +
                             WideChartoUTF8(target).substr(0, 2)) != std::string::npos)
        << run.err.substr(0, 200);
  }
}

TEST(LocalList, MatchThatReachesTheBoundOfItsWorkMakesTheOutputIncomplete) {
  TempTree tree;
  // The "!" keeps the pattern from matching at the end, and a backtracking matcher then tries the
  // ways to split 60 letters into groups, 2^59 of them. The name without it matches at once and
  // must still be listed.
  tree.File("d/" + std::string(60, 'a') + "!");
  tree.File("d/" + std::string(60, 'a'));
  param::paramdata param = LocalParam(L"(a+)+$", false);
  param.local.base = tree.Path("d/");
  param.local.regex = true;
  const ListingRun run = ListLocal(param);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, std::string(60, 'a') + "\n");
  EXPECT_NE(run.err.find("cannot match " + WideChartoUTF8(tree.SystemPath("d/")) +
                         std::string(60, 'a') + "!: match limit exceeded\n"),
            std::string::npos)
      << run.err;
}

// A tree with names that break lines and look like folders: JSON Lines keep each name in its
// object, with "/" only where the tree has a level; the sum lines escape what would break them.
TEST(LocalList, JsonAndSumLinesKeepEveryNameWhole) {
  TzScope utc("UTC");
  TempTree tree;
  tree.File("d/sub/a.txt", "abc");
  tree.File("d/back\\slash", "");
  tree.File("d/new\nline", "");
  tree.File("d/bad\xff", "");
  // The times are set once the whole tree stands: creating a.txt in sub changes the time of sub
  // itself.
  for (const char* path : {"d/sub/a.txt", "d/sub", "d/back\\slash", "d/new\nline", "d/bad\xff"}) {
    tree.SetMtime(path, 1389744000);
  }
  const std::string md5_abc = OneShotDigest("MD5", "abc");
  const std::string md5_empty = OneShotDigest("MD5", "");
  const std::string mtime = "\"mtime\":\"2014-01-15T00:00:00.000Z\"";
  const struct {
    std::vector<bool param::paramdata::*> flags;
    std::string out;
  } cases[] = {
      {{&param::paramdata::json},
       "{\"path\":\"back\\\\slash\",\"name\":\"back\\\\slash\",\"type\":\"file\",\"size\":0," +
           mtime + ",\"md5\":\"" + md5_empty + "\"}\n" +
           "{\"path\":\"bad\\udcff\",\"name\":\"bad\\udcff\",\"type\":\"file\",\"size\":0," +
           mtime + ",\"md5\":\"" + md5_empty + "\"}\n" +
           "{\"path\":\"new\\nline\",\"name\":\"new\\nline\",\"type\":\"file\",\"size\":0," +
           mtime + ",\"md5\":\"" + md5_empty + "\"}\n" +
           "{\"path\":\"sub\",\"name\":\"sub\",\"type\":\"directory\",\"size\":0," + mtime + "}\n" +
           "{\"path\":\"sub/a.txt\",\"name\":\"a.txt\",\"type\":\"file\",\"size\":3," + mtime +
           ",\"md5\":\"" + md5_abc + "\"}\n"},
      {{&param::paramdata::sum},
       "\\" + md5_empty + "  back\\\\slash\n" + md5_empty + "  bad\xff\n" + "\\" + md5_empty +
           "  new\\nline\n" + md5_abc + "  sub/a.txt\n"},
  };
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(tree.Path("d/"), true);
    param.hash = HashFilter::MD5;
    for (bool param::paramdata::*flag : c.flags) param.*flag = true;
    const ListingRun run = ListLocal(param);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// listLocal with its standard output on `descriptor` instead.
ListingRun ListLocalWritingTo(int descriptor, param::paramdata& param) {
  // fclose below closes the descriptor under the stream, so the stream gets a duplicate and the
  // caller's stays open.
  std::FILE* out = fdopen(dup(descriptor), "w");
  ListingRun run;
  {
    // The inner block ends the run before the stream it writes to is closed.
    kumulo_test::TestRun test(kumulo_test::TestRun::QuickSettings(), out);
    run.exit_code = listLocal(test.run, param);
    run.err = test.Err();
  }
  std::fclose(out);
  return run;
}

TEST(LocalList, OutputThatCannotBeWrittenMakesItIncomplete) {
  TempTree tree;
  tree.File("d/a.txt");
  param::paramdata param = LocalParam(tree.Path("d/"), false);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. With it
  // ignored, the write fails with "Broken pipe" and can be reported.
  platform::IgnoreBrokenPipe();
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);  // nobody reads
  const platform::FileDescriptor closed_pipe(pipe_ends[1]);
  // Writes to this device fail as on a full disk.
  const platform::FileDescriptor full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  const struct {
    int descriptor;
    const char* reason;
  } cases[] = {{full.get(), "No space left on device"}, {closed_pipe.get(), "Broken pipe"}};
  for (const auto& c : cases) {
    const ListingRun run = ListLocalWritingTo(c.descriptor, param);
    EXPECT_EQ(run.exit_code, 2) << c.reason;
    // The match count comes first: the search itself went well, and it is the writing that failed.
    EXPECT_TRUE(
        run.err.ends_with("local match 1\ncannot write output: " + std::string(c.reason) + "\n"))
        << run.err;
  }
}

TEST(LocalList, DirectoryThatCannotBeReadMakesTheOutputIncomplete) {
  TempTree tree;
  tree.File("file.txt");
  // The trailing slash makes the listing take file.txt for a directory, which gives a different
  // error from a name that doesn't exist.
  const struct {
    std::string base;
    const char* reason;
  } cases[] = {{"missing/", "No such file or directory"}, {"file.txt/", "Not a directory"}};
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(tree.Path(c.base), true);
    const ListingRun run = ListLocal(param);
    EXPECT_EQ(run.exit_code, 2) << c.base;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot read directory " + WideChartoUTF8(tree.SystemPath(c.base)) +
                           ": " + c.reason + "\n"),
              std::string::npos)
        << run.err;
  }
}

// Names that a Linux disk allows and a backslash-separated text cannot tell apart from paths,
// line ends and undecodable bytes among them; and a file outside the base that the name
// "..\outside\s.txt" must never lead to.
void BuildOddNames(const TempTree& tree) {
  tree.File("outside/s.txt", "secret");
  tree.File("base/..\\outside\\s.txt", "1");
  tree.File("base/x\\y", "2");
  // This name and the next look alike once the bad byte is replaced for display; their contents, 3
  // and 4, tell which file was really read.
  tree.File("base/a\xFF", "3");
  tree.File("base/a\xFE", "4");
  tree.File("base/d\xFF/f", "5");
  tree.File("base/l\nf/g.txt", "6");
  tree.File("base/cr\r", "7");
  tree.File("base/u\xE2\x80\xA8v/w", "8");  // U+2028
  tree.File("base/a|b", "9");
  tree.File("x\\y", "not this one");  // what "x\y" would be as a path
}

TEST(OddNames, EachIsListedAndReadAsItIsOnDisk) {
  TempTree tree;
  BuildOddNames(tree);
  param::paramdata param = LocalParam(tree.Path("base/"), true);
  param.hash = HashFilter::MD5;
  const ListingRun run = ListLocal(param);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // A file's block ends with an empty line; directories, which have no digests, are written below
  // without one.
  const auto file = [](const std::string& name, const std::string& content) {
    return name + "\nMD5:" + OneShotDigest("MD5", content) + "\n\n";
  };
  const std::string replacement = "\xEF\xBF\xBD";
  // The two names shown alike are still sorted by their own bytes: 0xFE, with content 4, comes
  // before 0xFF, with content 3. A "|" sorts before both.
  EXPECT_EQ(run.out,
            file("..\\outside\\s.txt", "1") + file("a|b", "9") + file("a" + replacement, "4") +
                file("a" + replacement, "3") + file("cr\r", "7") + "d" + replacement + "\\\n" +
                file("d" + replacement + "\\f", "5") + "l\nf\\\n" + file("l\nf\\g.txt", "6") +
                "u\xE2\x80\xA8v\\\n" + file("u\xE2\x80\xA8v\\w", "8") + file("x\\y", "2"));
}

TEST(OddNames, WildcardsMatchThemLiterallyAndAcrossLineEnds) {
  TempTree tree;
  BuildOddNames(tree);
  using Set = std::multiset<std::wstring>;
  const struct {
    std::string target;
    Set expected;
  } cases[] = {
      {"base/*/g.txt", {L"l\nf\\g.txt"}},
      {"base/u?v/*", {L"u\u2028v\\", L"u\u2028v\\w"}},
      {"base/a|b", {L"a|b"}},
      {"base/a?", {L"a\xDCFE", L"a\xDCFF"}},
      {"base/x?y", {L"x\\y"}},
      {"base/cr?", {L"cr\r"}},
  };
  for (const auto& c : cases) {
    param::paramdata param = LocalParam(tree.Path(c.target), false);
    kumulo_test::TestRun test;
    Set found;
    for (const Entry& entry : LocalSide(test.run).Search(param)) found.insert(entry.listname);
    EXPECT_EQ(found, c.expected) << c.target;
  }
}

// The entry of the file `relative` in the tree, as the walk would give it.
fileentry EntryOf(const TempTree& tree, const std::string& relative, std::int64_t size = 0) {
  const std::size_t slash = relative.rfind('/');
  const std::string directory = tree.DiskPath(relative.substr(0, slash + 1));
  fileentry entry;
  entry.relativepath = tree.SystemPath(relative);  // no base directory: the path is shown whole
  entry.size = size;
  entry.diskpath = {platform::DiskDirectory::Root(directory, {}), relative.substr(slash + 1)};
  return entry;
}

// The digests of `entry`, hashed as on a terminal, and the lines that hashing it left on standard
// error.
std::optional<std::wstring> HashOf(const fileentry& entry, HashFilter::Hash kinds,
                                   std::string* err = nullptr) {
  kumulo_test::TestRun test(kumulo_test::TestRun::QuickSettings(), nullptr, true);
  platform::DirectoryHandles handles;
  std::optional<std::wstring> text = FileHash(entry, kinds, handles, test.run);
  if (err) *err = test.ErrLines();
  return text;
}

// Redraws are for someone watching a terminal; a quiet run keeps only what went wrong.
TEST(FileHash, ProgressAndChatterFollowTheTerminalAndQuiet) {
  TempTree tree;
  tree.File("f.txt", "abc");
  // The whole output has to match. On a terminal the progress line is drawn, erased with a
  // carriage return and an erase code before "done.", and then drawn again without a line break.
  // The open part of the pattern covers what varies with time.
  const struct {
    bool terminal, quiet;
    std::regex err;
  } cases[] = {
      {true, false,
       std::regex("\r0/0 files  3 B/0 B  [^\r\n]*\x1b\\[K\r\x1b\\[K\ndone\\.\n"
                  "\r0/0 files[^\r\n]*\x1b\\[K")},
      {false, false, std::regex("\ndone\\.\n")},
      {true, true, std::regex("")},
      {false, true, std::regex("")},
  };
  for (const auto& c : cases) {
    kumulo_test::TestRun test(kumulo_test::TestRun::QuickSettings(), nullptr, c.terminal);
    test.run.console.SetQuiet(c.quiet);
    platform::DirectoryHandles handles;
    EXPECT_TRUE(FileHash(EntryOf(tree, "f.txt", 3), HashFilter::MD5, handles, test.run));
    const std::string err = test.Err();
    EXPECT_TRUE(std::regex_match(err, c.err)) << c.terminal << c.quiet << ": " << err;
  }
}

TEST(FileHash, FailuresAreNotDigests) {
  TempTree tree;
  tree.Dir("a-directory");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing.txt", "No such file or directory"},  // gone between walk and hash
      {"a-directory", "Invalid argument"},           // not a regular file
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(HashOf(EntryOf(tree, c.path), HashFilter::MD5, &err)) << c.path;
    // The comparison is exact: even as on a terminal, a file that couldn't be opened leaves
    // neither progress nor a "done." line.
    EXPECT_EQ(err,
              "cannot read " + WideChartoUTF8(tree.SystemPath(c.path)) + ": " + c.reason + "\n");
  }
}

// What the walk found as a file is a pipe without a writer, or a device that never ends, by the
// time it is hashed: the open must neither wait nor read it.
TEST(FileHash, FileSwappedForAPipeOrADeviceAfterTheWalkIsNotRead) {
  TempTree tree;
  tree.File("d/pipe", "1");
  tree.File("d/device", "2");
  kumulo_test::TestRun test;
  // The walk has to run before the swap, so that its entries still describe regular files.
  const std::vector<fileentry> entries =
      SearchSrcfiles(tree.SystemPath("d/"), L"*", false, test.run.console);
  // With no entries the loop below would pass without testing anything.
  ASSERT_EQ(entries.size(), 2u);
  std::filesystem::remove(tree.DiskPath("d/pipe"));
  tree.Fifo("d/pipe");
  std::filesystem::remove(tree.DiskPath("d/device"));
  tree.Link("d/device", "/dev/zero");
  for (const fileentry& entry : entries) {
    std::string err;
    EXPECT_FALSE(HashOf(entry, HashFilter::MD5, &err)) << entry.name;
    EXPECT_EQ(err, "cannot read " + WideChartoUTF8(entry.absolutepath()) + ": Invalid argument\n");
  }
}

TEST(FileHash, ReadsInBlocksOfOneSlot) {
  TempTree tree;
  const std::int64_t kSlot = kumulo_test::TestRun::QuickSettings().hash_slot_size;
  // No block, one short block, one that fills the slot exactly, and a full one followed by 5
  // bytes.
  for (const std::int64_t size : {std::int64_t{0}, std::int64_t{3}, kSlot, kSlot + 5}) {
    std::string content(size, '\0');
    // Marks the start of each 4096 bytes with its number, so 8192 holds 2. Blocks read twice or in
    // the wrong order would then change the digest, which they wouldn't in a file of zeros.
    for (std::int64_t i = 0; i < size; i += 4096) content[i] = static_cast<char>(i >> 12);
    tree.File("f.bin", content);
    std::string err;
    const std::optional<std::wstring> text =
        HashOf(EntryOf(tree, "f.bin", size), HashFilter::SHA256, &err);
    EXPECT_EQ(text, UTF8toWideChar("\nSHA256:" + OneShotDigest("SHA256", content) + "\n"));
    EXPECT_TRUE(err.ends_with("\ndone.\n")) << err;
  }
}

}  // namespace
