// Digests of remote files from a store in memory, downloaded straight into the hashing stream:
// what they are, what the progress shows, and how a download that fails is tried again and then
// given up.
#include "diff/hash/remote_hash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "diff/remote/kumulo_server.h"
#include "tests/diff/remote/memory_account.h"
#include "tests/support/one_shot_digest.h"

namespace {

using Download = RemoteStore::Download;
using Fault = kumulo_test::MemoryStore::DownloadFault;
// An integer, because or-ing two flags gives one; Hash casts it back to the enum that the call
// takes.
constexpr std::uint32_t kMd5Sha256 = HashFilter::MD5 | HashFilter::SHA256;

// What one hashing gave: text is nullopt when no digest came of it, and err holds what the run
// wrote to standard error.
struct Hashing {
  std::optional<std::wstring> text;
  std::string err;
};

// Counts by searching again one character past the last match, so overlapping matches count too:
// "aa" occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class RemoteHashTest : public MemoryAccount {
 protected:
  // As on a terminal, where the progress lines are shown.
  void SetUp() override {
    // The tests that loop over cases call this again, so it has to work on a fixture that is
    // already set up.
    MemoryAccount::SetUp();
    // Replaces a run left by an earlier call, so a case doesn't find the lines of the one before
    // in its own counts.
    test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, true);
  }

  // The size is the caller's word and isn't looked up in the store: 5 goes with "alpha".
  // RemoteFileHash also fills in last, which these tests don't look at.
  Hashing Hash(const std::string& names, std::int64_t size, std::uint32_t mask) {
    Hashing hashing;
    RemoteStore::Fetched last;
    hashing.text = RemoteFileHash(*store, store->FileId(names), size,
                                  static_cast<HashFilter::Hash>(mask), test_run->run, last);
    hashing.err = test_run->Err();
    return hashing;
  }

  // The text as RemoteFileHash gives it: a line break first, then a line for each kind, MD5 before
  // SHA256.
  static std::wstring Md5Sha256(const std::string& content) {
    return UTF8toWideChar("\nMD5:" + OneShotDigest("MD5", content) +
                          "\nSHA256:" + OneShotDigest("SHA256", content) + "\n");
  }
};

TEST_F(RemoteHashTest, DigestsAreThoseOfTheStoredBytes) {
  const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
  EXPECT_TRUE(hashing.err.starts_with("download...\n")) << hashing.err;
  // The search stops at the bracket because the speed after it depends on how long the run took.
  EXPECT_NE(hashing.err.find("5 / 5 bytes (100.00 %) processed...("), std::string::npos);
  EXPECT_TRUE(hashing.err.ends_with("\ndone.\n")) << hashing.err;
}

TEST_F(RemoteHashTest, AnEmptyFileHasTheDigestsOfNothing) {
  store->AddFile("Kumulo Vault Store/empty.txt", "");
  const Hashing hashing = Hash("Kumulo Vault Store/empty.txt", 0, kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256(""));
  // With no bytes to divide by, the share is still 100.00 % and the speed 0.00, so nothing here
  // varies and the whole text can be compared.
  EXPECT_EQ(hashing.err,
            "download...\n0 / 0 bytes (100.00 %) processed...(0.00 MiB/sec)\r\ndone.\n");
}

TEST_F(RemoteHashTest, AFailedDownloadIsTriedThreeTimesAndThenGivesNoDigest) {
  // With 2 failures the third attempt succeeds: min(2 + 1, 3) = 3 starts and 2 failure lines. With
  // 3 there is no fourth start: min(3 + 1, 3) = 3. A count of -1 must look the same as 3.
  const struct {
    int failures;
    std::size_t failed_attempts;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {-1, 3}};
  for (const auto& c : cases) {
    SetUp();
    store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Failing(c.failures));
    const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
    SCOPED_TRACE(hashing.err);
    if (c.failed_attempts < 3) {
      EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
    } else {
      EXPECT_EQ(hashing.text, std::nullopt);
    }
    EXPECT_EQ(Occurrences(hashing.err, "download...\n"),
              std::min<std::size_t>(c.failed_attempts + 1, 3));
    EXPECT_EQ(Occurrences(hashing.err, "\ndownload failed. \n"), c.failed_attempts);
  }
}

// Redraws are for someone watching a terminal; a quiet run keeps only what went wrong.
TEST_F(RemoteHashTest, ProgressAndChatterFollowTheTerminalAndQuiet) {
  // Without a terminal the progress line goes but the start and end lines stay; quiet takes those
  // away as well, on a terminal or off it.
  const struct {
    bool terminal, quiet;
    const char* err;
  } cases[] = {
      {false, false, "download...\n\ndone.\n"},
      {false, true, ""},
      {true, true, ""},
  };
  for (const auto& c : cases) {
    // Whether there is a terminal is settled when the run is built, so the one from SetUp has to
    // be replaced; quiet can be set afterwards.
    test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, c.terminal);
    test_run->run.console.SetQuiet(c.quiet);
    const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
    EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
    EXPECT_EQ(hashing.err, c.err) << c.terminal << c.quiet;
  }
  // One failure and then a success in a quiet run: the failure line is left, without the
  // "download..." and "done." lines around it.
  test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, false);
  test_run->run.console.SetQuiet(true);
  store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Failing(1));
  EXPECT_EQ(Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256).err, "\ndownload failed. \n");
}

// A silent service gets one more attempt, no third.
TEST_F(RemoteHashTest, ASilentServiceIsAskedTwice) {
  store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Ending(Download::timed_out));
  const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
  EXPECT_EQ(hashing.text, std::nullopt);
  // The result is nullopt after two attempts or three, so the requests that reached the store are
  // what tells them apart.
  EXPECT_EQ(store->downloads().size(), 2u);
}

// A final status or a file that changed since it was listed gives the same answer however often
// it is asked: one attempt, and the reason in the line that makes the output incomplete.
TEST_F(RemoteHashTest, AFileRefusedOrChangedIsNotTriedAgainAndTheLineSaysWhy) {
  const struct {
    Fault fault;
    std::string line;
  } cases[] = {
      {Fault::Ending(Download::refused, 404),
       "cannot hash \\docs\\a.txt: the service answered 404\n"},
      {Fault::Ending(Download::refused, 302),
       "cannot hash \\docs\\a.txt: the service answered 302\n"},
      {Fault::Ending(Download::changed), "remote file changed during the check: \\docs\\a.txt\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.line);
    // RemoteItemHash takes an item from a listing, whose path the expected line shows. The listing
    // uses the same run, so err may begin with its lines; that is why the checks below count and
    // look at the end instead of comparing the whole.
    const std::vector<KumuloFileItem> docs =
        KumuloServer(*store, test_run->run).listKumuloDir(L"\\docs\\", false);
    const auto a =
        std::find_if(docs.begin(), docs.end(), [](auto& item) { return item.name == L"a.txt"; });
    // Stops the test here, as the end iterator must not be dereferenced below.
    ASSERT_NE(a, docs.end());
    store->FailDownload("Kumulo Vault Store/docs/a.txt", c.fault);
    EXPECT_EQ(RemoteItemHash(*store, *a, HashFilter::MD5, test_run->run), std::nullopt);
    const std::string err = test_run->Err();
    EXPECT_EQ(Occurrences(err, "download...\n"), 1u) << err;
    EXPECT_TRUE(err.ends_with("\ndownload failed. \n" + c.line)) << err;
    // One for each case, since SetUp gave the case a console of its own.
    EXPECT_EQ(test_run->run.console.IncompleteReports(), 1u);
  }
}

}  // namespace
